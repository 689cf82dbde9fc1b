// The composition root of pt_ServiceEx.dll: payment type 13 registers its blank class when
// the module loads. Its window class comes with the module's Win32 windows; until then the
// payment type has no window, and the window messages answer as they do without one.
#include "blank/blank_registration.h"
#include "service/service_blank.h"

namespace {
struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), nullptr); }
} registrar;
}  // namespace
