// The composition root of pt_ServiceEx.dll: payment type 13 registers its blank class and its
// window class, the Win32 windows, when the module loads. PT_Initialize makes the window in the
// host's thread, owned by the host's window.
#include "blank/blank_registration.h"
#include "forms/module_application_win.h"
#include "forms/service_form_win.h"
#include "service/service_blank.h"

namespace {
const TModuleFormClass<TfmServiceExMTF> serviceFormClass;

struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), &serviceFormClass); }
} registrar;
}  // namespace
