// The host's texts about a call are untrusted: whatever information text and calling
// number it answers, the history entries they make save, load and save again to the same
// text, with every entry kept.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "proxies/proxy_lookup.h"
#include "exchange/pt_host.h"
#include "test_blank.h"

namespace {
constexpr tPTHandle kCall = 7;

struct Host {
  Host() {
    ObjectManager = new tObjectManager();
    Registration.HostCallback = PtHost::Callback();
    host.Model().AddCall(kCall).channel = 4;
  }
  PtHost host;
  TestBlankClass blankClass;
};
}  // namespace

// The input: the information text, a zero byte, the calling number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host fixture;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  ExchangeModel::Call& call = *fixture.host.Model().FindCall(kCall);
  call.infoText = input.substr(0, zero);
  call.callerNumber = zero == std::string::npos ? std::string() : input.substr(zero + 1);

  TestBlank blank(fixture.blankClass, 0, 0, 1);
  blank.RecordCallAttached(CallProxy(kCall));
  blank.RecordCallDetached(CallProxy(kCall));
  std::string saved;
  blank.SaveToText(saved);
  TestBlank loaded(fixture.blankClass, 0, 0, 1);
  loaded.LoadFromText(saved);
  std::string savedAgain;
  loaded.SaveToText(savedAgain);
  if (savedAgain != saved || loaded.History().Count() != blank.History().Count())
    __builtin_trap();
  fixture.host.GetTrace().Clear();
  return 0;
}
