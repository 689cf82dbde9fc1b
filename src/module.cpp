// The composition root of pt_ServiceEx: payment type 13 registers its blank class when the
// module loads. The window registers itself once it exists; until then the form class is
// nil and window messages answer as for a missing window.
#include "blank/blank_registration.h"
#include "service/service_blank.h"

namespace {
struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), nullptr); }
} registrar;
}  // namespace
