// A blank's tariff service against pthost: the bodies of requests 30, 40, 50 and 60 as the
// host receives them, the states, the rule that spares repeated updates, and the finish time.
#include "tariff/blank_tar_service.h"

#include <bit>
#include <memory>
#include <string>

#include "tariff/tariff_request.h"
#include "tariff_fixture.h"

namespace {
class BlankTarServiceTest : public TariffFixture {
 protected:
  void SetUp() override {
    TariffFixture::SetUp();
    Answer(kTarCreateService, [](BlockView& r) {
      r.SetInt("serviceId", 501);
      r.SetInt("updatePeriod", 60);
      r.SetInt("value3", 7);
      r.SetInt("value4", 8);
      r.SetInt("balance", 900);
    });
    Answer(kTarStartService, [](BlockView& r) {
      r.SetInt("value3", 17);
      r.SetInt("value4", 18);
      r.SetInt("balance", 800);
    });
    Answer(kTarUpdateService, [this](BlockView& r) {
      ++updates;
      r.SetInt("value3", 27);
      r.SetInt("value4", 28);
      r.SetInt("balance", 700 - updates);
      r.SetInt("result1", 1);
      r.SetInt("result2", 2);
      r.SetInt("result3", 3);
    });
  }

  std::unique_ptr<tBlankTarService> Create() {
    return std::make_unique<tBlankTarService>(blank, 14, "Связь", "вызов", "4951234567", created,
                                              12, 2);
  }
  std::unique_ptr<tBlankTarService> Started() {
    auto service = Create();
    EXPECT_TRUE(service->Start(15, 33, false, "Старт", "4957654321", created));
    return service;
  }

  const TDateTime created = EncodeDateTime(2024, 3, 15, 10, 0, 5, 700);
  int updates = 0;
};

TEST_F(BlankTarServiceTest, CreateSendsItsBodyAndKeepsTheFiveAnswers) {
  // Texts longer than their fields are cut; StrayBytes in Received shows nothing spilt.
  const std::string phone(70, '7'), notes(1100, 'n'), callText(80, 'c');
  tBlankTarService service(blank, 14, notes, callText, phone, created, 12, 2);

  const auto& sent = Received(kTarCreateService);
  EXPECT_EQ(sent.Int("blankId"), blank.blankId);
  EXPECT_EQ(sent.Int("side"), 2);
  EXPECT_EQ(sent.Int("kind"), 12);
  EXPECT_DOUBLE_EQ(sent.Double("startTime"), EncodeDateTime(2024, 3, 15, 10, 0, 5, 0));
  EXPECT_EQ(sent.Text("phone"), phone.substr(0, 64));
  EXPECT_EQ(sent.Text("notes"), notes.substr(0, 1024));
  EXPECT_EQ(sent.Int("channel"), 14);
  EXPECT_EQ(sent.Text("callText"), callText.substr(0, 64));

  EXPECT_EQ(service.GetState(), tBlankTarService::kCreated);
  EXPECT_EQ(service.GetServiceId(), 501);
  EXPECT_EQ(service.GetUpdatePeriod(), 60);
  EXPECT_EQ(service.GetValue3(), 7);
  EXPECT_EQ(service.GetValue4(), 8);
  EXPECT_EQ(service.GetBalance(), 900);
  EXPECT_EQ(service.GetLastTime(), sent.Double("startTime"));
  EXPECT_EQ(service.GetChangedAt(), clock.Value());
  EXPECT_EQ(service.GetResult1(), 0);
  EXPECT_EQ(service.GetResult2(), 0);
  EXPECT_EQ(service.GetResult3(), -1);
  EXPECT_EQ(service.GetLastDuration(), -1);
}

TEST_F(BlankTarServiceTest, AFailedCreateStaysUncreatedAndCannotStartOrUpdate) {
  for (bool declined : {true, false}) {
    SCOPED_TRACE(declined ? "declined" : "status 2");
    if (declined)
      Decline(kTarCreateService);
    else
      Answer(
          kTarCreateService, [](BlockView& r) { r.SetInt("serviceId", 501); }, 2);
    auto service = Create();
    EXPECT_EQ(service->GetState(), tBlankTarService::kNotCreated);
    EXPECT_EQ(service->GetServiceId(), 0);
    EXPECT_FALSE(service->Start(15, 33, false, "", "", created));
    EXPECT_FALSE(service->Update(10, true, true, 0, ""));
    EXPECT_EQ(endpoint().Count(kTarStartService), 0u);
    EXPECT_EQ(endpoint().Count(kTarUpdateService), 0u);
  }
}

TEST_F(BlankTarServiceTest, StartSendsItsBodyOnceAfterCreate) {
  auto service = Create();
  const TDateTime callerTime = EncodeDateTime(2024, 3, 15, 10, 1, 2, 999);
  EXPECT_TRUE(service->Start(15, 33, false, "Старт", "4957654321", callerTime));

  const auto& sent = Received(kTarStartService);
  EXPECT_EQ(sent.Int("serviceId"), 501);
  EXPECT_DOUBLE_EQ(sent.Double("startStamp"), EncodeDateTime(2024, 3, 15, 10, 20, 30, 0));
  EXPECT_EQ(sent.Int("channel"), 15);
  EXPECT_EQ(sent.Int("zero64"), 0);
  EXPECT_DOUBLE_EQ(sent.Double("callerTime"), EncodeDateTime(2024, 3, 15, 10, 1, 2, 0));
  EXPECT_EQ(sent.Int("callerValue"), 33);
  EXPECT_EQ(sent.Text("phone"), "4957654321");
  EXPECT_EQ(U(sent.Text("notes")), U("Старт"));

  EXPECT_EQ(service->GetState(), tBlankTarService::kStarted);
  EXPECT_EQ(service->GetValue3(), 17);
  EXPECT_EQ(service->GetValue4(), 18);
  EXPECT_EQ(service->GetBalance(), 800);
  EXPECT_EQ(U(service->GetNotes()), U("Старт"));

  EXPECT_FALSE(service->Start(15, 33, false, "Старт", "4957654321", callerTime));
  EXPECT_EQ(endpoint().Count(kTarStartService), 1u);

  auto unstamped = Create();
  EXPECT_TRUE(unstamped->Start(15, 33, true, "", "", callerTime));
  EXPECT_EQ(Received(kTarStartService).Double("startStamp"), -1.0);
}

TEST_F(BlankTarServiceTest, AFailedStartKeepsTheServiceCreated) {
  Answer(
      kTarStartService, [](BlockView& r) { r.SetInt("balance", -5); }, 4);
  auto service = Create();
  EXPECT_FALSE(service->Start(15, 33, false, "Старт", "", created));
  EXPECT_EQ(service->GetState(), tBlankTarService::kCreated);
  EXPECT_EQ(service->GetBalance(), 900);
  EXPECT_EQ(service->GetNotes(), "");
}

TEST_F(BlankTarServiceTest, UpdateSendsItsBodyAndTakesTheAnswer) {
  auto service = Started();
  clock.AdvanceSeconds(10);
  EXPECT_TRUE(service->Update(40, true, false, 6, "Итог"));

  const auto& first = Received(kTarUpdateService);
  EXPECT_EQ(first.Int("serviceId"), 501);
  EXPECT_EQ(first.Int("duration"), 40);
  const TDateTime requestTime = first.Double("requestTime");
  EXPECT_DOUBLE_EQ(requestTime, EncodeDateTime(2024, 3, 15, 10, 20, 40, 0));
  EXPECT_EQ(first.Int("final"), 1);
  // The first update carries the create's start time.
  EXPECT_DOUBLE_EQ(first.Double("lastTime"), EncodeDateTime(2024, 3, 15, 10, 0, 5, 0));
  EXPECT_EQ(U(first.Text("notes")), U("Итог"));
  EXPECT_EQ(first.Int("extra"), 6);
  EXPECT_EQ(first.Int("zero1138"), 0);

  EXPECT_EQ(service->GetState(), tBlankTarService::kFinalSent);
  EXPECT_EQ(service->GetLastTime(), requestTime);
  EXPECT_EQ(service->GetLastDuration(), 40);
  EXPECT_EQ(service->GetValue3(), 27);
  EXPECT_EQ(service->GetValue4(), 28);
  EXPECT_EQ(service->GetBalance(), 699);
  EXPECT_EQ(service->GetResult1(), 1);
  EXPECT_EQ(service->GetResult2(), 2);
  EXPECT_EQ(service->GetResult3(), 3);
  EXPECT_EQ(service->GetChangedAt(), clock.Value());

  // A later update carries the previous one's request time; a non-final one goes back to 2.
  clock.AdvanceSeconds(5);
  EXPECT_TRUE(service->Update(45, false, false, 6, "Итог"));
  EXPECT_EQ(Received(kTarUpdateService).Double("lastTime"), requestTime);
  EXPECT_EQ(service->GetState(), tBlankTarService::kStarted);
}

TEST_F(BlankTarServiceTest, AnUpdateIsSentOnlyWhenSomethingChangedOrItMust) {
  struct Call {
    int32_t duration;
    bool final, forced;
    int32_t extra;
    const char* notes;
  };
  const Call base{30, false, false, 0, "Итог"};
  struct {
    const char* label;
    Call first, second;
    bool sent;
  } cases[] = {
      {"the same again", base, base, false},
      {"forced", base, {30, false, true, 0, "Итог"}, true},
      {"final", base, {30, true, false, 0, "Итог"}, true},
      {"final twice", {30, true, false, 0, "Итог"}, {30, true, false, 0, "Итог"}, true},
      {"no longer final", {30, true, false, 0, "Итог"}, base, true},
      {"another duration", base, {31, false, false, 0, "Итог"}, true},
      {"other notes", base, {30, false, false, 0, "итог"}, true},
      {"another extra", base, {30, false, false, 1, "Итог"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto service = Started();
    const auto& f = c.first;
    ASSERT_TRUE(service->Update(f.duration, f.final, f.forced, f.extra, f.notes));
    const size_t before = endpoint().Count(kTarUpdateService);
    const auto& s = c.second;
    EXPECT_TRUE(service->Update(s.duration, s.final, s.forced, s.extra, s.notes));
    EXPECT_EQ(endpoint().Count(kTarUpdateService), before + (c.sent ? 1 : 0));
  }
}

TEST_F(BlankTarServiceTest, ASparedUpdateAnswersTheLastOnesResult) {
  auto service = Started();
  Answer(kTarUpdateService, {}, 2);
  EXPECT_FALSE(service->Update(30, false, false, 0, "Итог"));
  Answer(kTarUpdateService);
  EXPECT_FALSE(service->Update(30, false, false, 0, "Итог"));
  EXPECT_EQ(endpoint().Count(kTarUpdateService), 1u);
  // The failed update did not move the service on.
  EXPECT_DOUBLE_EQ(service->GetLastTime(), EncodeDateTime(2024, 3, 15, 10, 0, 5, 0));
  EXPECT_EQ(service->GetState(), tBlankTarService::kStarted);
}

TEST_F(BlankTarServiceTest, UpdateBeforeStartSendsNothing) {
  auto service = Create();
  EXPECT_FALSE(service->Update(30, true, true, 0, ""));
  EXPECT_EQ(endpoint().Count(kTarUpdateService), 0u);
}

TEST_F(BlankTarServiceTest, FinishSendsTheLastUpdatesTimeForItsDurationElseNow) {
  Answer(kTarFinishService, [](BlockView& r) {
    r.SetInt("result1", 11);
    r.SetInt("result2", 12);
    r.SetInt("result3", 13);
  });
  auto service = Started();
  const double callD = EncodeDateTime(2024, 3, 15, 10, 25, 0, 0);
  service->SetCallTimes(1, 2, 0x1122334455667788, std::bit_cast<int64_t>(callD));
  ASSERT_TRUE(service->Update(40, false, false, 0, ""));
  const TDateTime updated = service->GetLastTime();
  clock.AdvanceSeconds(95.5);

  EXPECT_TRUE(service->Finish(40, 509, 3, "Конец"));
  const auto& same = Received(kTarFinishService);
  EXPECT_EQ(same.Int("serviceId"), 501);
  EXPECT_EQ(same.Int("duration"), 40);
  EXPECT_EQ(same.Double("time"), updated);
  EXPECT_EQ(same.Int("reason"), 509);
  EXPECT_EQ(same.Int("extra"), 3);
  EXPECT_EQ(U(same.Text("notes")), U("Конец"));
  EXPECT_EQ(same.Int("zero1121"), 0);
  EXPECT_EQ(same.Int("callDataC"), 0x1122334455667788);
  EXPECT_EQ(same.Double("callDataD"), callD);
  EXPECT_EQ(same.Int("callDataB"), 2);
  EXPECT_EQ(service->GetResult1(), 11);
  EXPECT_EQ(service->GetResult2(), 12);
  EXPECT_EQ(service->GetResult3(), 13);
  EXPECT_EQ(U(service->GetNotes()), U("Конец"));
  EXPECT_EQ(service->GetChangedAt(), clock.Value());

  // Another duration is finished now; a call without its d value sends now there as well.
  service->SetCallTimes(1, 2, 0, 0);
  EXPECT_TRUE(service->Finish(41, 509, 3, "Конец"));
  const auto& other = Received(kTarFinishService);
  EXPECT_DOUBLE_EQ(other.Double("time"), EncodeDateTime(2024, 3, 15, 10, 22, 5, 0));
  EXPECT_EQ(other.Double("callDataD"), clock.Value());
}

TEST_F(BlankTarServiceTest, FinishIsSentInAnyStateAndAFailureKeepsTheResults) {
  Answer(
      kTarFinishService, [](BlockView& r) { r.SetInt("result1", 11); }, 1);
  auto service = Create();
  EXPECT_FALSE(service->Finish(0, 0, 0, "Конец"));
  EXPECT_EQ(Received(kTarFinishService).Int("serviceId"), 501);
  EXPECT_EQ(service->GetResult1(), 0);
  EXPECT_EQ(service->GetResult3(), -1);
  EXPECT_EQ(service->GetNotes(), "");
}
}  // namespace
