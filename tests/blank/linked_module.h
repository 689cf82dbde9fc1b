// The module's entry points linked into a test program with a payment type whose blank
// reaches every call-out site that code goes on after, and a window that asks the host
// what the real one asks while it binds a blank. Tests drive it through pthost as a host
// would, and can still look into the handle table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protocol/pt_api.h"
#include "fake_window.h"
#include "exchange/pt_host.h"
#include "test_blank.h"

// What the module did to the test's objects, in order ("blank freed", "window freed", ...).
extern std::vector<std::string> moduleEvents;

// A blank whose events reach the call-outs that the base blank does not make itself.
class LinkedBlank : public TestBlank {
 public:
  using TestBlank::TestBlank;
  ~LinkedBlank() override;

  static inline bool failOpened = false;  // Opened raises
  static inline bool failSave = false;    // SaveToData raises after it wrote the data

  void Opened(bool fromData) override;
  bool SaveToData(uint8_t* buffer, int32_t& size, int32_t* code) override;
  void EvaluateField(int32_t templateId, const std::string& name, std::string& text,
                     tPTFieldValue* value, const std::string& format) override;
  // Builds party A's list from the blank's own data, as a payment type with phones does.
  tRMTDialAddressList* GetDialAddressList(char letter) override;
  void OnHostEvent2D(tRMTCall* call) override;  // asks the call's dial address
  void CallReleased(tRMTCall* call) override;   // tells the call a dial address
  void OnHostEvent25() override;                // outputs the default template
  void OnTimer() override;                      // a tariff request, then a question
};

class LinkedBlankClass : public TestBlankClass {
 public:
  tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId) const override;
  // Three template ids, written as far as the room goes.
  bool GetTemplateIds(int32_t* ids, int32_t& count) const override;
};

// Binding asks the order number and time and tells the host the window is shown.
class AskingWindow : public FakeWindow {
 public:
  static inline AskingWindow* current = nullptr;
  AskingWindow() { current = this; }
  ~AskingWindow() override;
  void SetBlank(tRMTBlank* b) override;
};

// A host of the linked module, with the test payment type registered and initialised.
class LinkedModule {
 public:
  LinkedModule();
  ~LinkedModule();
  // A blank created from stored text through PTM_OBJECT_CREATE; 0 when refused.
  tPTHandle Create(const std::string& data = {}, int32_t* errOut = nullptr);

  static constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001, kCall = 0x7001;
  PtHost host;
};
