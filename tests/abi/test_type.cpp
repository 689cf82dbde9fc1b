// A small payment type for driving a module through its entry points in tests: the
// blank model's test class, registered as a module's start-up registers its own.
#include "blank/blank_registration.h"
#include "test_blank.h"

namespace {
class TestForm : public tFormInstance {
 public:
  void Hide() override {}
};

class TestFormClass : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new TestForm; }
};

const TestBlankClass blankClass;
const TestFormClass formClass;

struct Registrar {
  Registrar() { RegisterBlankPaymentType(&blankClass, &formClass); }
} registrar;
}  // namespace
