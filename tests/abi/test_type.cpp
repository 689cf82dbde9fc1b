// A small payment type for driving a module through its entry points in tests: the
// blank model's test class, registered as a module's start-up registers its own.
#include "blank/blank_registration.h"
#include "test_blank.h"

namespace {
// A window that shows nothing and sits at the screen's origin.
class TestForm : public tFormInstance {
 public:
  void Hide() override {}
  void ShowStored(const uint8_t*, int32_t) override {}
  void GetOrigin(int32_t& x, int32_t& y) override { x = y = 0; }
  uint32_t WindowHandle() const override { return 0x4343; }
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
