// A small payment type for the tests of the blank model, the windows and the test module:
// a blank that adds nothing to the base, and its class.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"

class TestBlankClass : public tRMTBlankClass {
 public:
  int32_t GetPaymentTypeId() const override { return 99; }
  const char* GetPaymentTypeName() const override { return "Тестовый"; }
  tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId) const override;
  std::string DescribeData(const uint8_t* data, int32_t size) const override {
    return data ? "данные:" + std::to_string(size) : "нет данных";
  }
};

// Keeps its data as the blank text, so that stored blanks travel through the host, and
// tells the host how it was opened.
class TestBlank : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
  bool LoadFromData(const uint8_t* data, int32_t size, int32_t* code) override {
    if (data) LoadFromText(std::string(reinterpret_cast<const char*>(data), size_t(size)));
    return tRMTBlank::LoadFromData(data, size, code);
  }
  bool SaveToData(uint8_t* buffer, int32_t& size, int32_t* code) override {
    std::string text;
    SaveToText(text);
    size = std::min<int32_t>(size, int32_t(text.size()));
    std::memcpy(buffer, text.data(), size_t(size));
    *code = 0;
    return true;
  }
  // An archived blank cannot be archived again.
  bool CanArchive() override {
    if (GetStatus() != bsArchived) return true;
    SetLastError("Бланк уже в архиве");
    return false;
  }
  void Opened(bool fromData) override {
    openedFromData = fromData ? 1 : 0;
    ShowMessage(fromData ? "opened from data" : "opened empty");
  }
  int openedFromData = -1;
};

inline tRMTBlank* TestBlankClass::Create(tPTHandle hostHandle, tPTHandle sessionHandle,
                                         int64_t blankId) const {
  return new TestBlank(*this, hostHandle, sessionHandle, blankId);
}
