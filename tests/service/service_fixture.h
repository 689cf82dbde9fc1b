// The service blank's fixture: pthost answering in-process (its tariff endpoint scripted
// per request code where a test needs it), a service blank with a host record, and a fixed
// clock.
#pragma once

#include <memory>
#include <string>

#include "host_fixture.h"
#include "service/service_blank.h"
#include "support/clock.h"
#include "support/date_time.h"
#include "exchange/tariff_endpoint.h"

class ServiceFixture : public HostFixture {
 protected:
  static constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
  static constexpr int64_t kBlankId = 0x200000457;  // number 1111 in database 2

  void SetUp() override {
    HostFixture::SetUp();
    model().AddSession(kSession);
    model().AddBlank(kRecord);
    blank = MakeBlank(kRecord, kBlankId);
  }
  void TearDown() override {
    blank.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<tServiceExMTF> MakeBlank(tPTHandle record, int64_t id) {
    return std::make_unique<tServiceExMTF>(ServiceExClass(), record, kSession, id);
  }

  TariffEndpoint& endpoint() { return model().tariff; }
  // The host answers code done, filling the answer with fill.
  void Answer(int32_t code, std::function<void(BlockView&)> fill = {}, int32_t status = 0) {
    endpoint().Script(code, {std::move(fill), 0, status, true});
  }
  static std::string U(const std::string& text) { return Cp1251ToUtf8(text); }

  ScopedClock clock{EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)};
  std::unique_ptr<tServiceExMTF> blank;
};
