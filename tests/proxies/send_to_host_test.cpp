// SendToHost: no host, the callback's result byte and code, the call depth of the
// handle's object around the call, and callbacks that raise or free the object.
#include "proxies/send_to_host.h"

#include <stdexcept>

#include "protocol/message_codes.h"
#include "protocol/result_codes.h"
#include "host_fixture.h"
#include "proxies/proxy_lookup.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_session.h"

namespace {
constexpr tPTHandle kCall = 0x2001;

// A global, because the host callback is a plain function pointer and cannot capture a test's
// locals.
int32_t answerToGive = 0;
// Leaves the error code untouched on purpose, so a test can see what SendToHost had put there
// before the call.
int32_t PT_API RawHost(int32_t, tPTHandle, uint32_t, void*, int32_t*) { return answerToGive; }

// The type id 99 is seen by the host only if SendToHost asks the registered class for it.
class TypeNinetyNine : public tBlankClass {
 public:
  int32_t GetPaymentTypeId() const override { return 99; }
  const char* GetPaymentTypeName() const override { return "Тест"; }
};
int32_t seenTypeId = 0;
// Notes the type id it was given and reports success: result 1, code 0.
int32_t PT_API TypeIdHost(int32_t typeId, tPTHandle, uint32_t, void*, int32_t* errOut) {
  seenTypeId = typeId;
  *errOut = 0;
  return 1;
}

using SendToHostTest = HostFixture;

// The error pointer may be null, and the model's untouched counter shows that no message got
// through.
TEST_F(SendToHostTest, WithoutHostNothingIsSentAndTheCodeIsNoHost) {
  NoHost();
  int32_t errOut = -1;
  EXPECT_FALSE(SendToHost(0, HCM_FORM_SHOWN, nullptr, &errOut));
  EXPECT_EQ(errOut, PTE_NO_HOST);
  EXPECT_FALSE(SendToHost(0, HCM_FORM_SHOWN, nullptr, nullptr));
  EXPECT_EQ(model().formShown, 0);
}

// Only the low byte counts: 0x100 and 0x7F00 end in 00 and give false, while 0x101 and -1, whose
// low byte is FF, give true.
TEST_F(SendToHostTest, TheResultIsTheLowestByteAndTheCodeIsWhatTheHostLeft) {
  Registration.HostCallback = RawHost;
  struct {
    int32_t answer;
    bool result;
  } cases[] = {{0, false}, {1, true}, {0x100, false}, {0x101, true}, {-1, true}, {0x7F00, false}};
  for (const auto& c : cases) {
    answerToGive = c.answer;
    int32_t errOut = -1;
    EXPECT_EQ(SendToHost(0, HCM_FORM_SHOWN, nullptr, &errOut), c.result) << c.answer;
    // The -1 is gone although RawHost wrote nothing, so the code is preset before the call-out and
    // stands unless the host changes it.
    EXPECT_EQ(errOut, PTE_NO_HOST) << "a host that sets no code leaves 10";
  }
}

TEST_F(SendToHostTest, TheHostGetsThePaymentTypeOfTheRegisteredClass) {
  const TypeNinetyNine blankClass;
  // Kept for the last line of the test: blankClass is a local, and the registration would
  // otherwise point at a dead object.
  const tBlankClass* saved = Registration.BlankClass;
  Registration.BlankClass = &blankClass;
  Registration.HostCallback = TypeIdHost;
  int32_t errOut = -1;
  EXPECT_TRUE(SendToHost(0, HCM_FORM_HIDDEN, nullptr, &errOut));
  EXPECT_EQ(seenTypeId, 99);
  EXPECT_EQ(errOut, PTE_OK);
  Registration.BlankClass = saved;
}

// The depth can only be seen from inside the answer, so the script reads it there: 1 while the
// host runs, 0 again once GetState has returned.
TEST_F(SendToHostTest, TheObjectsCallDepthCountsTheRunningCallOut) {
  model().AddCall(kCall).state = 4;
  tRMTCall* call = CallProxy(kCall);
  int32_t depthDuring = -1;
  host.Script(HCM_CALL_GET_STATE, [&](tPTHandle, BlockView& block) {
    depthDuring = call->CallDepth();
    block.SetInt("value", 4);
    return true;
  });
  EXPECT_EQ(call->GetState(), 4);
  EXPECT_EQ(depthDuring, 1);
  EXPECT_EQ(call->CallDepth(), 0);
}

TEST_F(SendToHostTest, ACallbackThatRaisesGivesFalseCodeOneAndRestoresTheDepth) {
  tRMTCall* call = CallProxy(kCall);
  // One standard exception and one plain int. They share no base class, so a handler for
  // std::exception alone would let the second escape.
  const std::function<bool(tPTHandle, BlockView&)> raisers[] = {
      [](tPTHandle, BlockView&) -> bool { throw std::runtime_error("host fault"); },
      [](tPTHandle, BlockView&) -> bool { throw 42; },
  };
  for (const auto& raise : raisers) {
    host.Script(HCM_CALL_GET_STATE, raise);
    int32_t errOut = -1;
    uint8_t block[13] = {};
    SetBlockSize(block, sizeof block);
    // Called directly to see the error code, which the proxy's GetState below does not show.
    EXPECT_FALSE(SendToHost(kCall, HCM_CALL_GET_STATE, block, &errOut));
    EXPECT_EQ(errOut, PTE_EXCEPTION);
    EXPECT_EQ(call->CallDepth(), 0);
    EXPECT_EQ(call->GetState(), 0) << "the proxy falls back";
    EXPECT_EQ(call->CallDepth(), 0);
  }
  // The trace also keeps a note of the raise.
  EXPECT_NE(trace().ToText().find("scripted answer raised"), std::string::npos);
}

// The answer written after the release still reaches the caller. Afterwards the manager holds no
// object, so the call pointer must not be used again.
TEST_F(SendToHostTest, AHostThatDestroysTheObjectDuringItsCallOutIsSurvived) {
  tRMTCall* call = CallProxy(kCall);
  host.Script(HCM_CALL_GET_CHANNEL, [](tPTHandle handle, BlockView& block) {
    ObjectManager->ReleaseHandle(handle);  // as PTM_OBJECT_DESTROY from inside the answer
    block.SetInt("value", 3);
    return true;
  });
  EXPECT_EQ(call->GetChannel(), 3);
  EXPECT_EQ(ObjectManager->Count(), 0);
}

// An operation for an object the host destroyed sends nothing more, whatever proxy or channel
// it would use, but the window's going away; one the module runs on its own behalf inside it
// still goes out.
TEST_F(SendToHostTest, AnOperationForADestroyedObjectSendsNothingButTheWindowGoingAway) {
  model().AddCall(kCall).state = 4;
  tRMTCall* call = CallProxy(kCall);
  tRMTSession* session = SessionProxy(0x3001);
  tReentrantScope dispatch;  // the message that runs the operation
  // Makes the session the object on whose behalf the following messages are sent.
  const tActingScope acting(session);
  EXPECT_EQ(call->GetState(), 4) << "the object is alive";
  // Released while it is still the acting object, which is what turns the next sends away with
  // PTE_NO_OBJECT.
  ObjectManager->ReleaseHandle(0x3001);
  // Drops what was traced so far, so the count at the end covers only what follows.
  trace().Clear();
  int32_t errOut = -1;
  EXPECT_FALSE(SendToHost(kCall, HCM_CALL_GET_STATE, nullptr, &errOut));
  EXPECT_EQ(errOut, PTE_NO_OBJECT);
  EXPECT_EQ(call->GetState(), 0) << "its fallback";
  EXPECT_FALSE(SendToHost(0, HCM_TARIFF_REQUEST, nullptr, nullptr));
  EXPECT_TRUE(SendToHost(0, HCM_FORM_HIDDEN, nullptr, nullptr));
  {
    // A null acting object stands for the module itself, so the same message goes out again until
    // this scope ends.
    const tActingScope settling(nullptr);
    EXPECT_EQ(call->GetState(), 4);
  }
  {
    const tActingScope other(call);  // the host's message for another object, inside it
    EXPECT_EQ(call->GetState(), 4);
  }
  // The three are the form's hiding and the two GetState calls in the inner scopes; refused sends
  // leave no trace.
  EXPECT_EQ(trace().Size(), 3u) << trace().ToText();
}

TEST_F(SendToHostTest, TheDepthIsRaisedOnTheObjectThatAsksNotOnAnotherOfItsHandle) {
  // A search by handle alone could find this session before the call, and the depth would then
  // rise on the wrong object.
  tRMTSession* session = SessionProxy(kCall);  // same handle, another kind, added first
  tRMTCall* call = CallProxy(kCall);
  int32_t sessionDepth = -1, callDepth = -1;
  host.Script(HCM_CALL_GET_STATE, [&](tPTHandle, BlockView&) {
    sessionDepth = session->CallDepth();
    callDepth = call->CallDepth();
    return false;
  });
  call->GetState();
  EXPECT_EQ(sessionDepth, 0);
  EXPECT_EQ(callDepth, 1);
  EXPECT_EQ(call->CallDepth(), 0);
}
}  // namespace
