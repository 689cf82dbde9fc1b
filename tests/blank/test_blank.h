// A small payment type for the blank model's tests: a blank that adds nothing to the
// base, and its class.
#pragma once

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

// Loads its data as the blank text, so that stored blanks can be created through the host.
class TestBlank : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
  bool LoadFromData(const uint8_t* data, int32_t size, int32_t* code) override {
    if (data) LoadFromText(std::string(reinterpret_cast<const char*>(data), size_t(size)));
    return tRMTBlank::LoadFromData(data, size, code);
  }
  void Opened(bool fromData) override { openedFromData = fromData ? 1 : 0; }
  int openedFromData = -1;
};

inline tRMTBlank* TestBlankClass::Create(tPTHandle hostHandle, tPTHandle sessionHandle,
                                         int64_t blankId) const {
  return new TestBlank(*this, hostHandle, sessionHandle, blankId);
}
