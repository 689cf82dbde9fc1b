// The product's payment type with the base blank window registered as its window class, so
// that the workstation is tested with a module that shows its blanks and offers keys.
#include "blank/blank_registration.h"
#include "forms/custom_form.h"
#include "service/service_blank.h"

namespace {
const TFormClassOf<TfmCustomMTF> formClass;

struct Registrar {
  Registrar() { RegisterBlankPaymentType(&ServiceExClass(), &formClass); }
} registrar;
}  // namespace
