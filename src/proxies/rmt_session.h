// tRMTSession: the module's proxy of an operator session in the host. It asks the session
// for its calls, hands calls to it, returns blanks to its queue and looks up the channels
// that serve a phone; letting the proxy go tells the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "boundary/internal_class.h"

class tRMTCall;

class tRMTSession : public tInternalClass {
 public:
  explicit tRMTSession(tPTHandle handle);
  // Sends HCM_SESSION_RELEASE for a non-zero handle (no answer read), then the base.
  ~tRMTSession() override;

  // Hands a call back to the operator session; false when not carried out.
  virtual bool TakeCall(tRMTCall* call);

  tRMTCall* CurrentCall();  // nullptr when not answered
  bool Enter();
  bool Leave();
  bool ReturnToQueue();
  // Asks the host to attach call to the blank under the party letter.
  void AttachCall(tRMTCall* call, char letter);
  // The channels that serve phone (cut to 64 characters). count is the room of channels
  // on entry and the number found, never more than the room, on return; 0 when the host
  // does not answer. channels may be nullptr (count only). phoneText is the phone, or the
  // host's form of it when answered.
  void FindChannels(std::string_view phone, int32_t lookupArg1, int32_t lookupArg2, int32_t& count,
                    int32_t* channels, std::string& phoneText);
  tRMTCall* GetSelectedCall();  // nullptr when not answered

 private:
  tRMTCall* AskCall(uint32_t code);
};
