// The tariff layer's fixture: pthost answering in-process, its tariff endpoint scripted per
// request code, a blank that answers from fields the test sets, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "blank/blank_id.h"
#include "host_fixture.h"
#include "support/clock.h"
#include "support/date_time.h"
#include "support/text.h"
#include "tariff/tar_blank.h"
#include "exchange/tariff_endpoint.h"

// A field of a packed record, copied out: the test macros bind references, which a packed
// field's alignment does not allow.
template <typename T>
T Value(T field) {
  return field;
}

class FakeTarBlank : public tTarBlank {
 public:
  int64_t GetBlankId() override {
    ++idAsked;
    return blankId;
  }
  int32_t GetBaseIndex() override {
    int32_t number, index;
    SplitBlankId(blankId, number, index);
    return index;
  }
  int32_t GetTarErrorCode() override { return tarError; }
  int32_t GetHostInputZone() override { return hostInputZone; }
  void GetCallerNumber(std::string& text) override { text = callerNumber; }
  bool IsOrderClosed() override { return closed; }

  int64_t blankId = 0x200000457;  // number 1111 in database 2
  int idAsked = 0;
  bool closed = false;
  int32_t tarError = 0;
  int32_t hostInputZone = -1;
  std::string callerNumber;
};

class TariffFixture : public HostFixture {
 protected:
  using Fill = std::function<void(BlockView&)>;

  TariffEndpoint& endpoint() { return model().tariff; }

  // The host answers code with tarStatus status and tarError error, filling the answer
  // fields with fill.
  void Answer(int32_t code, Fill fill = {}, int32_t status = 0, int32_t error = 0) {
    endpoint().Script(code, {std::move(fill), error, status, true});
  }
  void Decline(int32_t code) { endpoint().Script(code, {{}, 1, 3, false}); }

  // The latest request of code as the host received it. Its size is the host's figure for
  // the code, and every byte outside the fields the host knows for it is 0.
  const TariffEndpoint::Request& Received(int32_t code) {
    const TariffEndpoint::Request* request = endpoint().Last(code);
    if (!request) {
      ADD_FAILURE() << "no request " << code;
      static const TariffEndpoint::Request none{0, {}, &TariffEndpoint::Layout(0)};
      return none;
    }
    EXPECT_EQ(request->bytes.size(), request->layout->size) << "request " << code;
    EXPECT_EQ(request->Int("recSize"), int64_t(request->layout->size)) << "request " << code;
    EXPECT_EQ(request->Int("timeout"), 0x7FFFFFFF);
    EXPECT_EQ(request->StrayBytes(), std::vector<size_t>{}) << "request " << code;
    return *request;
  }

  static std::string U(const std::string& text) { return Cp1251ToUtf8(text); }

  FakeTarBlank blank;
  ScopedClock clock{EncodeDateTime(2024, 3, 15, 10, 20, 30, 400)};
};
