// Lifetimes through the entry points: the host destroys a blank or a proxy from inside
// its answer to a call-out, PT_Finalize and a second PT_Initialize with a bound window,
// and a window bound to a blank that goes.
#include <gtest/gtest.h>

#include <functional>

#include "protocol/message_codes.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "protocol/result_codes.h"
#include "linked_module.h"

namespace {
using M = LinkedModule;

// Each test gets its own module and one blank. SetUp runs after the members are constructed, so
// clearing moduleEvents there drops what earlier tests and the module's start left in that global.
class BlankLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    moduleEvents.clear();
    blank = module.Create();
    ASSERT_NE(blank, 0u);
  }
  PtHost& host() { return module.host; }
  PtHost::Reply Show() {
    BlockBuilder block = BlockBuilder::ToModule(PTM_BLANK_SHOW);
    return host().Send(blank, PTM_BLANK_SHOW, block);
  }

  LinkedModule module;
  tPTHandle blank = 0;
};

enum class Victim { Blank, Call, Session };

struct Site {
  const char* name;
  uint32_t message;                    // sent to the blank
  std::function<void(BlockView&)> fill;  // its block; nullptr: none
  uint32_t callOut;                    // the host destroys the victim while it answers this
  Victim victim;
};

void WithCall(BlockView& block) { block.SetInt("call", M::kCall); }
}  // namespace

// The scripted answer sends PTM_OBJECT_DESTROY while the outer message is still running in the
// module. The object must leave the table, yet its memory has to last until that outer call
// returns: one deferred object inside the answer, none afterwards.
TEST_F(BlankLifetimeTest, TheHostDestroysAnObjectWhileItAnswersACallOut) {
  const Site sites[] = {
      {"show: order number", PTM_BLANK_SHOW, [](BlockView&) {}, HCM_BLANK_GET_ORDER_NO,
       Victim::Blank},
      {"show: form shown", PTM_BLANK_SHOW, [](BlockView&) {}, HCM_FORM_SHOWN, Victim::Blank},
      {"attach: information text", PTM_BLANK_CALL_ATTACHED, WithCall, HCM_CALL_GET_INFO_TEXT,
       Victim::Blank},
      {"attach: the call goes", PTM_BLANK_CALL_ATTACHED, WithCall, HCM_CALL_GET_INFO_TEXT,
       Victim::Call},
      {"detach: channel", PTM_BLANK_CALL_DETACHED, WithCall, HCM_CALL_GET_CHANNEL,
       Victim::Blank},
      {"talk limit: lead time", PTM_BLANK_CHECK_TALK_LIMIT, [](BlockView&) {},
       HCM_GLOBAL_GET_VALUE, Victim::Blank},
      {"dial address", PTM_BLANK_EVENT_2D, WithCall, HCM_CALL_GET_DIAL_ADDRESS, Victim::Call},
      {"set dial address: state", PTM_BLANK_CALL_RELEASED, WithCall, HCM_CALL_GET_STATE,
       Victim::Call},
      {"template: session enter, session goes", PTM_BLANK_EVENT_25, nullptr, HCM_SESSION_ENTER,
       Victim::Session},
      {"template: session enter, blank goes", PTM_BLANK_EVENT_25, nullptr, HCM_SESSION_ENTER,
       Victim::Blank},
      {"tariff request", PTM_BLANK_TIMER, nullptr, HCM_TARIFF_REQUEST, Victim::Blank},
  };
  for (const Site& site : sites) {
    SCOPED_TRACE(site.name);
    moduleEvents.clear();
    // SetUp's blank stays alive beside this one, so a site whose blank goes must log exactly one
    // "blank freed".
    blank = module.Create();
    ASSERT_NE(blank, 0u);
    // The victim's handle in the table, and the handle its messages to the host carry.
    tPTHandle victim = blank, victimMessages = M::kRecord;
    tObjectKind kind = okBlank;
    // A blank has two numbers: the table handle from Create, and kRecord, given as hostHandle,
    // which its own messages carry. For a call or a session one number serves as both.
    if (site.victim == Victim::Call) victim = victimMessages = M::kCall, kind = okCall;
    if (site.victim == Victim::Session) victim = victimMessages = M::kSession, kind = okSession;

    bool destroyed = false;
    int deferredDuring = -1;
    size_t traceAfterDestroy = 0;
    host().Script(site.callOut, [&](tPTHandle, BlockView&) {
      // Only the first answer destroys; should the call-out come again in the same message, the
      // victim is already gone.
      if (!destroyed) {
        destroyed = true;
        EXPECT_TRUE(host().Send(victim, PTM_OBJECT_DESTROY, nullptr).result);
        deferredDuring = ObjectManager->DeferredCount();
        traceAfterDestroy = host().GetTrace().Size();
      }
      return true;
    });
    BlockBuilder block = BlockBuilder::ToModule(site.message);
    if (site.fill) {
      if (site.message == PTM_BLANK_SHOW) block.SetInt("mode", 0);
      site.fill(block);
    }
    const PtHost::Reply reply = host().Send(blank, site.message, site.fill ? &block : nullptr);
    // The script captures this iteration's locals by reference, so it has to go before they do,
    // and before the messages sent below.
    host().Unscript(site.callOut);

    ASSERT_TRUE(destroyed);
    EXPECT_EQ(deferredDuring, 1) << "freed under the code still running on it";
    EXPECT_EQ(ObjectManager->DeferredCount(), 0) << "not freed when the outer call returned";
    EXPECT_EQ(ObjectManager->FindItem(victim, kind), nullptr);
    // Nothing more was sent for the destroyed object, apart from a session's release.
    const auto& entries = host().GetTrace().Entries();
    for (size_t i = traceAfterDestroy; i < entries.size(); ++i) {
      const TraceEntry& e = entries[i];
      if (e.direction != MessageDirection::ToHost || e.handle != victimMessages) continue;
      EXPECT_EQ(e.code, uint32_t(HCM_SESSION_RELEASE)) << e.ToText();
    }
    if (site.victim == Victim::Blank) {
      EXPECT_EQ(moduleEvents, (std::vector<std::string>{"blank freed"}));
      BlockBuilder ask = BlockBuilder::ToModule(PTM_BLANK_GET_EXTRA_VALUE);
      EXPECT_EQ(host().Send(blank, PTM_BLANK_GET_EXTRA_VALUE, ask).errOut, PTE_NO_OBJECT);
      if (site.message == PTM_BLANK_SHOW) {
        // The window's SetBlank goes on running after the blank is destroyed, so the message must
        // notice and answer no window.
        EXPECT_EQ(block.Int("window"), 0);
        EXPECT_EQ(AskingWindow::current->blank, nullptr) << "the window kept a freed blank";
      }
    } else {
      EXPECT_TRUE(reply.result);
      host().Send(blank, PTM_OBJECT_DESTROY, nullptr);
    }
  }
}

// Both entry points are called from inside the answer to the order number request, while Show is
// still running in the module. Tearing down or rebuilding there would pull the objects from under
// that call, so each must fail with PTE_ERROR.
TEST_F(BlankLifetimeTest, PTFinalizeAndPTInitializeFromInsideACallOutAreRefused) {
  PtHost::Reply finalize, initialize;
  host().Script(HCM_BLANK_GET_ORDER_NO, [&](tPTHandle, BlockView&) {
    finalize = host().Finalize();
    int32_t typeId = 0, errOut = -1;
    const char* name = nullptr;
    initialize.result = PT_Initialize(0, &typeId, &name, PtHost::Callback(), &errOut) != 0;
    initialize.errOut = errOut;
    return false;
  });
  Show();
  EXPECT_FALSE(finalize.result);
  EXPECT_EQ(finalize.errOut, PTE_ERROR);
  EXPECT_FALSE(initialize.result);
  EXPECT_EQ(initialize.errOut, PTE_ERROR);
  // The module goes on as before.
  host().Unscript(HCM_BLANK_GET_ORDER_NO);
  host().Initialize();  // the host's own record of being initialised, refused or not
  blank = module.Create();
  EXPECT_NE(blank, 0u);
}

TEST_F(BlankLifetimeTest, DestroyingABlankBoundToAHiddenWindowUnbindsItWithItsInput) {
  ASSERT_TRUE(Show().result);
  AskingWindow& window = *AskingWindow::current;
  // Set directly because HideWindow would also unbind the blank, and destroying it would then have
  // no binding to undo.
  window.visible = false;  // hidden, still bound
  window.calls.clear();
  host().Send(blank, PTM_OBJECT_DESTROY, nullptr);
  EXPECT_EQ(window.blank, nullptr);
  // "unbind" precedes "commit" because FakeWindow::SetBlank logs its own call first, then commits
  // while the blank still names this window as its form.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"unbind", "commit"}));
  EXPECT_EQ(moduleEvents, (std::vector<std::string>{"blank freed"}));
}

// Window and blank point at each other here, so the binding has to be undone before either is
// freed.
TEST_F(BlankLifetimeTest, FinalizeUnbindsThenFreesTheBlanksThenTheWindow) {
  ASSERT_TRUE(Show().result);
  moduleEvents.clear();
  host().Finalize();
  EXPECT_EQ(moduleEvents, (std::vector<std::string>{"blank freed", "window freed"}));
  host().Initialize();  // for the fixture's own finalize
}

// Three values are in play: 0x77 is set while the module is finalized, 0x1234 replaces it in the
// first Initialize and 0x5678 in the second. Finalize must bring back 0x77, so the second
// Initialize may not save 0x1234 over it.
TEST_F(BlankLifetimeTest, ASecondInitializeFreesTheFirstWindowAndKeepsTheSavedWindow) {
  host().Finalize();
  SetApplicationWindow(0x77);
  host().Initialize(0x1234);
  blank = module.Create();
  ASSERT_TRUE(Show().result);
  moduleEvents.clear();
  host().Initialize(0x5678);
  EXPECT_EQ(moduleEvents, (std::vector<std::string>{"blank freed", "window freed"}));
  EXPECT_EQ(ApplicationWindow(), 0x5678u);
  // The old window's destructor clears current if it pointed there, so a non-null pointer means
  // the second Initialize made a window of its own.
  EXPECT_NE(AskingWindow::current, nullptr);
  host().Finalize();
  EXPECT_EQ(ApplicationWindow(), 0x77u) << "the window saved by the first initialisation";
  host().Initialize();
}
