// The entry points: start-up with and without a payment type, shut-down freeing and
// logging what the host left, and errors that must not escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary/object_manager.h"
#include "protocol/pt_api.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "support/clock.h"
#include "support/program_log.h"

namespace {
// Collects side effects in the order they happen. The form, its class and the leftovers append to
// it, so one comparison shows the order across objects that PT_Finalize frees.
std::vector<std::string> events;

class TestBlankClass : public tBlankClass {
 public:
  int32_t GetPaymentTypeId() const override { return 77; }
  const char* GetPaymentTypeName() const override { return "Тестовый"; }
};

// Only hiding and destruction leave a trace; the other overrides exist because the interface asks
// for them.
class TestForm : public tFormInstance {
 public:
  void Hide() override { events.push_back("hide"); }
  void ShowStored(const uint8_t*, int32_t) override {}
  void GetOrigin(int32_t&, int32_t&) override {}
  uint32_t WindowHandle() const override { return 0; }
  ~TestForm() override { events.push_back("form freed"); }
};

class TestFormClass : public tFormClass {
 public:
  // Set by a test on the shared formClass. The throw comes before the event is added, so a failed
  // creation leaves no "form created".
  bool fail = false;
  tFormInstance* CreateForm() const override {
    if (fail) throw std::runtime_error("no display");
    events.push_back("form created");
    return new TestForm;
  }
};

// Stands for an object the host never destroyed. Once added to the table it belongs to the table,
// so the test must not delete it.
class Leftover : public tInternalClass {
 public:
  Leftover(tPTHandle h, std::string name) : tInternalClass(h), FName(std::move(name)) {}
  ~Leftover() override { events.push_back(FName + " freed"); }

 private:
  std::string FName;
};

// Answers 0 to every request. Its address also serves as the value expected in
// Registration.HostCallback.
int32_t PT_API NoHost(int32_t, tPTHandle, uint32_t, void*, int32_t*) { return 0; }

// Registration holds pointers to these two objects, so they live at file scope and outlast each
// fixture.
const TestBlankClass blankClass;
TestFormClass formClass;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    formClass.fail = false;
    // The last two arguments are the message handler and the finalize hook; the handler-error test
    // registers again to fill them in.
    RegisterPaymentType(&blankClass, &formClass, nullptr, nullptr, nullptr);
    // One test compares a whole log file, so lines from an earlier run must not remain. remove_all
    // accepts a missing directory.
    std::filesystem::remove_all(std::filesystem::path(HostExePath()).parent_path() / "Logs");
  }
  void TearDown() override { Registration = tPTRegistration{}; }
  // Constructed before SetUp and destroyed after TearDown, so the time stands still for the whole
  // test and log lines start with 14:05:09.250.
  ScopedClock clock{EncodeDateTime(2006, 3, 7, 14, 5, 9, 250)};
};
}  // namespace

TEST_F(ExportsTest, InitializeAnswersThePaymentTypeAndHidesTheNewForm) {
  int32_t typeId = 0, errOut = -1;
  const char* typeName = nullptr;
  // A value different from the 0x1234 given to PT_Initialize, so that the restore in PT_Finalize
  // shows: 5, then 0x1234, then 5 again.
  SetApplicationWindow(5);
  ASSERT_EQ(PT_Initialize(0x1234, &typeId, &typeName, NoHost, &errOut), 1);
  EXPECT_EQ(errOut, PTE_OK);
  EXPECT_EQ(typeId, 77);
  EXPECT_STREQ(typeName, "Тестовый");
  EXPECT_EQ(Registration.HostCallback, NoHost);
  EXPECT_EQ(ApplicationWindow(), 0x1234u);
  EXPECT_EQ(events, (std::vector<std::string>{"form created", "hide"}));
  ASSERT_NE(ObjectManager, nullptr);

  EXPECT_EQ(PT_Finalize(&errOut), 1);
  EXPECT_EQ(errOut, PTE_OK);
  EXPECT_EQ(ApplicationWindow(), 5u);  // restored
  EXPECT_EQ(Registration.HostCallback, nullptr);
  EXPECT_EQ(Registration.Form, nullptr);
  EXPECT_EQ(ObjectManager, nullptr);
  EXPECT_EQ(ProgramLog, nullptr);
}

TEST_F(ExportsTest, WithNothingRegisteredInitializeRefusesWithCode2) {
  // Undoes the registration made by SetUp.
  Registration = tPTRegistration{};
  // Values that a successful start would overwrite; typeId must still be -5 after the refusal.
  int32_t typeId = -5, errOut = -1;
  const char* typeName = nullptr;
  SetApplicationWindow(5);
  EXPECT_EQ(PT_Initialize(0x1234, &typeId, &typeName, NoHost, &errOut), 0);
  EXPECT_EQ(errOut, PTE_ERROR);
  EXPECT_EQ(typeId, -5);
  EXPECT_EQ(typeName, nullptr);
  EXPECT_EQ(Registration.HostCallback, nullptr);
  EXPECT_EQ(ApplicationWindow(), 5u);
  // Shutting down after a refused start is allowed and succeeds, also without an error output.
  EXPECT_EQ(PT_Finalize(nullptr), 1);
}

TEST_F(ExportsTest, AnErrorInsideInitializeAnswers1AndIsLogged) {
  struct Case {
    bool nilTypeId, formFails;
    std::string message;
  } cases[] = {{true, false, "nil output pointer"}, {false, true, "no display"}};
  // Both failures raise inside PT_Initialize, one at the null typeId output and one in CreateForm.
  // They must answer PTE_EXCEPTION, unlike the missing registration, which answers PTE_ERROR.
  for (const Case& c : cases) {
    formClass.fail = c.formFails;
    int32_t typeId = 0, errOut = -1;
    const char* typeName = nullptr;
    EXPECT_EQ(PT_Initialize(0, c.nilTypeId ? nullptr : &typeId, &typeName, NoHost, &errOut), 0);
    EXPECT_EQ(errOut, PTE_EXCEPTION);
    ASSERT_NE(ProgramLog, nullptr);
    // The log outlives the failed start, but PT_Finalize sets ProgramLog to null, so the name is
    // copied first.
    const std::string logFile = ProgramLog->GetFileName();
    PT_Finalize(nullptr);
    EXPECT_NE(
        ReadFile(logFile).find("14:05:09.250 PT_Initialize -> FAIL Message:" + c.message + "\r\n"),
        std::string::npos)
        << ReadFile(logFile);
  }
}

TEST_F(ExportsTest, FinalizeLogsAndFreesObjectsLeftOldestFirst) {
  int32_t typeId = 0;
  const char* typeName = nullptr;
  ASSERT_EQ(PT_Initialize(0, &typeId, &typeName, NoHost, nullptr), 1);
  ObjectManager->AddEntry(okCall, 8, new Leftover(8, "call"));
  // The blank's own handle is 8, the same as the call's, but its table key is an issued token, so
  // the two entries do not collide.
  ObjectManager->AddEntry(okBlank, ObjectManager->IssueBlankHandle(), new Leftover(8, "blank"));
  const std::string logFile = ProgramLog->GetFileName();
  // Drops "form created" and "hide" from the start, leaving only the shut-down events to compare.
  events.clear();
  EXPECT_EQ(PT_Finalize(nullptr), 1);
  // The window lets its blank go first and is freed last: a blank's destructor may still
  // look at it.
  EXPECT_EQ(events,
            (std::vector<std::string>{"hide", "call freed", "blank freed", "form freed"}));
  EXPECT_EQ(ReadFile(logFile), "14:05:09.250 Зависших объектов: 2\r\n");

  // With nothing left, no such line.
  std::filesystem::remove(logFile);
  ASSERT_EQ(PT_Initialize(0, &typeId, &typeName, NoHost, nullptr), 1);
  PT_Finalize(nullptr);
  // The file was removed above, so its absence proves that the second run wrote nothing at all.
  EXPECT_FALSE(std::filesystem::exists(logFile));
}

namespace {
bool ThrowingHandler(tPTHandle, uint32_t, void*, int32_t*) { throw std::logic_error("boom"); }
// 42 is set only here, so finding it in the caller's errOut shows that the hook's code is passed
// on unchanged.
bool FinalizeSaysNo(int32_t* errOut) {
  *errOut = 42;
  return false;
}
}  // namespace

TEST_F(ExportsTest, AHandlerErrorAnswers0WithCode1) {
  RegisterPaymentType(&blankClass, &formClass, nullptr, ThrowingHandler, FinalizeSaysNo);
  int32_t errOut = -1;
  EXPECT_EQ(PT_ProcessMessage(1, 0x30001, nullptr, &errOut), 0);
  EXPECT_EQ(errOut, PTE_EXCEPTION);
  EXPECT_EQ(PT_ProcessMessage(1, 0x30001, nullptr, nullptr), 0);
  // Only OnFinalize decides Finalize's result; the shut-down still happens.
  int32_t typeId = 0;
  const char* typeName = nullptr;
  ASSERT_EQ(PT_Initialize(0, &typeId, &typeName, NoHost, nullptr), 1);
  EXPECT_EQ(PT_Finalize(&errOut), 0);
  EXPECT_EQ(errOut, 42);
  EXPECT_EQ(ObjectManager, nullptr);
}
