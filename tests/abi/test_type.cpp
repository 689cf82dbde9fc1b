// A small payment type for driving a module through its entry points in tests.
#include "boundary/registration.h"

namespace {
class TestBlankClass : public tBlankClass {
 public:
  int32_t GetPaymentTypeId() const override { return 99; }
  const char* GetPaymentTypeName() const override { return "Тестовый"; }
};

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
  Registrar() { RegisterPaymentType(&blankClass, &formClass, nullptr, nullptr, nullptr); }
} registrar;
}  // namespace
