// The composition root of pt_ServiceEx: payment type 13 registers its blank class and its
// window class when the module loads. PT_Initialize makes the window (and the Qt
// application, when the host has none).
#include "blank/blank_registration.h"
#include "forms/module_application.h"
#include "forms/service_form.h"
#include "service/service_blank.h"

namespace {
const TModuleFormClass<TfmServiceExMTF> serviceFormClass;

struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), &serviceFormClass); }
} registrar;
}  // namespace
