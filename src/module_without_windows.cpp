// The composition root of the module without its windows, as pt_ServiceEx.dll is built until
// its Win32 windows come: payment type 13 registers its blank class and no window class, so
// the window messages answer as they do without a window. Nothing here is Windows's own: the
// Linux build makes the same module for comparing the two (tests/abi).
#include "blank/blank_registration.h"
#include "service/service_blank.h"

namespace {
struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), nullptr); }
} registrar;
}  // namespace
