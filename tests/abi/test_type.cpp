// A small payment type for driving a module through its entry points in tests: the
// blank model's test class, registered as a module's start-up registers its own, with a
// blank that keeps what its event operations were given (spy_blank.h).
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "blank/blank_registration.h"
#include "protocol/param_block.h"
#include "protocol/param_blocks.h"
#include "protocol/result_codes.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_dial_address_list.h"
#include "spy_blank.h"
#include "test_blank.h"

namespace {
// A window that shows nothing and sits at the screen's origin.
class TestForm : public tFormInstance {
 public:
  // The empty bodies accept whatever the module passes and keep none of it, so a test can drive
  // the window messages without a real window on the screen.
  void Hide() override {}
  void ShowStored(const uint8_t*, int32_t) override {}
  // The chained assignment sets both references, so the caller gets 0, 0 whatever they held
  // before.
  void GetOrigin(int32_t& x, int32_t& y) override { x = y = 0; }
  uint32_t WindowHandle() const override { return 0x4343; }
};

class TestFormClass : public tFormClass {
 public:
  // Each call makes a new window and the class keeps no pointer to it, so the caller holds the
  // only one.
  tFormInstance* CreateForm() const override { return new TestForm; }
};

// One operation as it was reached, built from its name and arguments.
class Seen {
 public:
  // The name goes in without a blank. Each value added later puts its own blank in front, so the
  // finished text never ends with one.
  explicit Seen(const char* operation) { FText << operation; }
  // A null call is written as 0x0, so an operation reached without a call still leaves a readable
  // entry. The stream must go back to decimal here because std::hex stays in force: without
  // std::dec a following 16 would be written as 10.
  Seen& operator<<(tRMTCall* call) {
    FText << " 0x" << std::hex << (call ? call->Handle() : 0) << std::dec;
    return *this;
  }
  Seen& operator<<(char letter) {
    FText << ' ' << letter;
    return *this;
  }
  Seen& operator<<(int32_t value) {
    FText << ' ' << value;
    return *this;
  }
  // Items 7 and 8 give " [7 8]". With a count of 0 the loop never runs, so items is not read and
  // may be null; the text is then " []".
  Seen& Values(const int32_t* items, int32_t count) {
    FText << " [";
    for (int32_t i = 0; i < count; ++i) FText << (i ? " " : "") << items[i];
    FText << ']';
    return *this;
  }
  std::string Text() const { return FText.str(); }

 private:
  std::ostringstream FText;
};

// The property block: the property's id, then its value's area (room, offset).
using Property = tPTValueAndAreaBlock;
// The property id and the area's fields are read by byte offset through BlockGet and BlockPut, so
// these follow the block's layout if its type changes.
constexpr size_t kId = offsetof(Property, value);
constexpr size_t kLength = offsetof(Property, area.length);
constexpr size_t kOffset = offsetof(Property, area.offset);

// Keeps each operation a blank message reaches, then does what the test blank does.
class SpyBlank : public TestBlank {
 public:
  using TestBlank::TestBlank;

  // Like the other overrides that keep an operation, this one keeps its own before calling the
  // base. Whatever the base reaches in turn through a virtual call is thus listed after the
  // operation that led to it.
  void OnHostEvent17(int32_t value) override {
    Keep(Seen("OnHostEvent17") << value);
    TestBlank::OnHostEvent17(value);
  }
  void CallAttached(tRMTCall* call) override {
    Keep(Seen("CallAttached") << call);
    TestBlank::CallAttached(call);
  }
  void CallDetached(tRMTCall* call) override {
    Keep(Seen("CallDetached") << call);
    TestBlank::CallDetached(call);
  }
  // Both arguments go into one entry: a call with handle 0x7001 and the value 5 make "CallChanged
  // 0x7001 5".
  void CallChanged(tRMTCall* call, int32_t value) override {
    Keep(Seen("CallChanged") << call << value);
    TestBlank::CallChanged(call, value);
  }
  void CallTarChanged(tRMTCall* call) override {
    Keep(Seen("CallTarChanged") << call);
    TestBlank::CallTarChanged(call);
  }
  void CallReleased(tRMTCall* call) override {
    Keep(Seen("CallReleased") << call);
    TestBlank::CallReleased(call);
  }
  void CallStateChanged(tRMTCall* call) override {
    Keep(Seen("CallStateChanged") << call);
    TestBlank::CallStateChanged(call);
  }
  // Where an operation has a result, the base's answer is handed back unchanged, so keeping the
  // operation does not alter what the module tells the host.
  bool CallAnswered(tRMTCall* call) override {
    Keep(Seen("CallAnswered") << call);
    return TestBlank::CallAnswered(call);
  }
  tRMTDialAddressList* GetDialAddressList(char letter) override {
    Keep(Seen("GetDialAddressList") << letter);
    return TestBlank::GetDialAddressList(letter);
  }
  bool OnHostEvent20() override {
    Keep(Seen("OnHostEvent20"));
    return TestBlank::OnHostEvent20();
  }
  bool CheckTalkLimit() override {
    Keep(Seen("CheckTalkLimit"));
    return TestBlank::CheckTalkLimit();
  }
  bool OnHostEvent24() override {
    Keep(Seen("OnHostEvent24"));
    return TestBlank::OnHostEvent24();
  }
  // The cast makes the byte go in as a number: 65 is written as 65 and not as the letter A.
  void OnHostEvent26(uint8_t value) override {
    Keep(Seen("OnHostEvent26") << int32_t(value));
    TestBlank::OnHostEvent26(value);
  }
  void OnHostEvent27(int32_t value1, int32_t value2) override {
    Keep(Seen("OnHostEvent27") << value1 << value2);
    TestBlank::OnHostEvent27(value1, value2);
  }
  void OnHostEvent2D(tRMTCall* call) override {
    Keep(Seen("OnHostEvent2D") << call);
    TestBlank::OnHostEvent2D(call);
  }
  // Values returns the same Seen, so the flag can follow the closing bracket. Value 1, items 7 and
  // 8 and flag 1 make "OnHostEvent40 1 [7 8] 1".
  void OnHostEvent40(int32_t value, const int32_t* items, int32_t count, uint8_t flag) override {
    Keep((Seen("OnHostEvent40") << value).Values(items, count) << int32_t(flag));
    TestBlank::OnHostEvent40(value, items, count, flag);
  }
  bool OnHostEvent42(tRMTCall* call) override {
    Keep(Seen("OnHostEvent42") << call);
    return TestBlank::OnHostEvent42(call);
  }
  void UpdateView() override {
    Keep(Seen("UpdateView"));
    TestBlank::UpdateView();
  }
  void Refresh() override {
    Keep(Seen("Refresh"));
    TestBlank::Refresh();
  }
  void OnTimer() override {
    Keep(Seen("OnTimer"));
    TestBlank::OnTimer();
  }
  void TalkStarted() override {
    Keep(Seen("TalkStarted"));
    TestBlank::TalkStarted();
  }
  void TalkStopped() override {
    Keep(Seen("TalkStopped"));
    TestBlank::TalkStopped();
  }
  void OnHostEvent25() override {
    Keep(Seen("OnHostEvent25"));
    TestBlank::OnHostEvent25();
  }
  void OnHostEvent2C() override {
    Keep(Seen("OnHostEvent2C"));
    TestBlank::OnHostEvent2C();
  }
  bool CanChangeCall(char letter) override {
    Keep(Seen("CanChangeCall") << letter);
    return TestBlank::CanChangeCall(letter);
  }
  bool HasCall(char letter) override {
    Keep(Seen("HasCall") << letter);
    return TestBlank::HasCall(letter);
  }
  bool CanArchive() override {
    Keep(Seen("CanArchive"));
    return TestBlank::CanArchive();
  }
  bool CanAnnul() override {
    Keep(Seen("CanAnnul"));
    return TestBlank::CanAnnul();
  }
  bool CanPostpone() override {
    Keep(Seen("CanPostpone"));
    return TestBlank::CanPostpone();
  }
  // The flag is written as 1 or 0, so keeping the call reads "Archive 1".
  bool Archive(bool keepCall) override {
    Keep(Seen("Archive") << int32_t(keepCall));
    return TestBlank::Archive(keepCall);
  }
  bool Annul(bool keepCall) override {
    Keep(Seen("Annul") << int32_t(keepCall));
    return TestBlank::Annul(keepCall);
  }
  bool Postpone() override {
    Keep(Seen("Postpone"));
    return TestBlank::Postpone();
  }
  void Hide() override {
    Keep(Seen("Hide"));
    TestBlank::Hide();
  }
  // Only the property's id is kept, not the value that was set. The id is taken before the base
  // has checked the block, which is why PropertyId has to cope with a null or short one.
  bool SetProperty(void* block, int32_t* code) override {
    Keep(Seen("SetProperty") << PropertyId(block));
    return TestBlank::SetProperty(block, code);
  }
  // Reading a property is not kept, so asking for the list adds nothing to it. The id is read only
  // after CheckBlock has accepted the block; a refused block and every other id go to the base,
  // which gives the answer and the code.
  bool GetProperty(void* block, int32_t* code) override {
    if (!CheckBlock(block, sizeof(Property), code) ||
        BlockGet<int32_t>(block, kId) != kSeenOperations)
      return TestBlank::GetProperty(block, code);
    return AnswerSeen(block, code);
  }

 private:
  // The property block's id, or -1 from a block too short to hold it.
  static int32_t PropertyId(const void* block) {
    // The null test must come first, since BlockSizeOf is given the block itself. The size has to
    // cover the id's offset plus its four bytes.
    return block && BlockSizeOf(block) >= kId + sizeof(int32_t) ? BlockGet<int32_t>(block, kId)
                                                                : -1;
  }
  // The text is taken at once, so an entry does not depend on the call or the array after the
  // operation has returned.
  void Keep(const Seen& seen) { FSeen.push_back(seen.Text()); }

  // The operations kept so far into the property's area, as a text with its zero.
  bool AnswerSeen(void* block, int32_t* code) {
    std::string text;
    // The separator goes in only once the text has something in it, so one operation stands alone
    // and three read "A; B; C".
    for (const std::string& seen : FSeen) text += (text.empty() ? "" : "; ") + seen;
    // The area's length field means room on the way in and text length on the way out, so the room
    // must be read before the next write replaces it.
    const int32_t room = BlockGet<int32_t>(block, kLength);
    const int32_t offset = BlockGet<int32_t>(block, kOffset);
    // The length is written before the room is checked, so a caller who is refused still learns
    // how long the text is, without its zero.
    BlockPut<int32_t>(block, kLength, int32_t(text.size()));
    // The zero needs a byte as well: a text of 10 bytes is refused with a room of 10 and fits with
    // 11. A negative room is refused by the same comparison.
    if (int64_t(text.size()) >= room || !DataAreaInside(block, int32_t(text.size()) + 1, offset)) {
      SetResultCode(code, PTE_BLOCK_TOO_SMALL);
      return false;
    }
    std::memcpy(static_cast<uint8_t*>(block) + offset, text.c_str(), text.size() + 1);
    // The list is emptied only after a successful copy, so a refused caller can ask again with a
    // larger area and lose nothing.
    FSeen.clear();
    SetResultCode(code, PTE_OK);
    return true;
  }

  // The list belongs to one blank, so operations of different blanks never mix.
  std::vector<std::string> FSeen;
};

// Only the creation of blanks differs from the test blank's class. The module makes blanks through
// the registered class, so each one made here is a spy.
class SpyBlankClass : public TestBlankClass {
 public:
  tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId) const override {
    return new SpyBlank(*this, hostHandle, sessionHandle, blankId);
  }
};

// Objects of one file are built in the order they are written, so both classes exist before the
// registrar below hands out their addresses. They must keep static lifetime, since it is pointers
// that are registered.
const SpyBlankClass blankClass;
const TestFormClass formClass;

// The constructor runs while the module's static objects are being built, so the type is
// registered without any call from the host.
struct Registrar {
  Registrar() { RegisterBlankPaymentType(&blankClass, &formClass); }
} registrar;
}  // namespace
