// A blank's tariff service against pthost: the bodies of requests 30, 40, 50 and 60 as the
// host receives them, the states and what each call sends in each, the rule that spares
// repeated updates, and the finish time.
#include "tariff/blank_tar_service.h"

#include <bit>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tariff/tariff_request.h"
#include "tariff_fixture.h"

namespace {
// Scripts the host's answers so that every request returns its own numbers: value3 is 7 after a
// create, 17 after a start and 27 after an update. A test can thus tell which answer a field came
// from. A test replaces an answer by calling Answer again for the same code.
class BlankTarServiceTest : public TariffFixture {
 protected:
  void SetUp() override {
    TariffFixture::SetUp();
    AnswerCreate(60);
    Answer(kTarStartService, [](BlockView& r) {
      r.SetInt("value3", 17);
      r.SetInt("value4", 18);
      r.SetInt("balance", 800);
    });
    // The balance drops by one with every update answered, 699 after the first, so it also shows
    // which update was taken last.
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

  // Can be called again to change the period for services created later. The period is captured by
  // value because the handler runs after this call has returned.
  void AnswerCreate(int64_t updatePeriod) {
    Answer(kTarCreateService, [updatePeriod](BlockView& r) {
      r.SetInt("serviceId", 501);
      r.SetInt("updatePeriod", updatePeriod);
      r.SetInt("value3", 7);
      r.SetInt("value4", 8);
      r.SetInt("balance", 900);
    });
  }

  // The constructor itself sends request 30, so the service returned already has the host's answer
  // and its state depends on it.
  std::unique_ptr<tBlankTarService> Create() {
    return std::make_unique<tBlankTarService>(blank, 14, "Связь", "вызов", "4951234567", created,
                                              12, 2);
  }
  // Leaves the service in Started with one request 30 and one request 40 sent. The check is an
  // EXPECT because gtest's ASSERT macros return without a value and cannot be used here.
  std::unique_ptr<tBlankTarService> Started() {
    auto service = Create();
    EXPECT_TRUE(service->Start(15, 33, false, "Старт", "4957654321", created));
    return service;
  }

  // The request codes sent since the last Clear.
  std::vector<int32_t> SentCodes() {
    std::vector<int32_t> codes;
    for (const auto& request : endpoint().Requests()) codes.push_back(request.code);
    return codes;
  }

  // The 700 milliseconds are there to be lost: the request must carry 10:00:05 exactly.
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

  EXPECT_EQ(service.GetState(), tTarServiceState::Created);
  EXPECT_EQ(service.GetServiceId(), 501);
  EXPECT_EQ(service.GetUpdatePeriod(), 60);
  EXPECT_EQ(service.GetValue3(), 7);
  EXPECT_EQ(service.GetValue4(), 8);
  EXPECT_EQ(service.GetBalance(), 900);
  // Until an update succeeds, the last time is the start time as sent, already cut to the second,
  // and not the time passed in.
  EXPECT_EQ(service.GetLastTime(), sent.Double("startTime"));
  EXPECT_EQ(service.GetChangedAt(), clock.Value());
  EXPECT_EQ(service.GetResult1(), 0);
  EXPECT_EQ(service.GetResult2(), 0);
  // The create answer brings no results, so these are the starting values; the third result and
  // the last duration start at -1, not 0.
  EXPECT_EQ(service.GetResult3(), -1);
  EXPECT_EQ(service.GetLastDuration(), -1);
}

// What each call sends in each state, and the state it leaves: nothing after Finish, and no
// request 60 for a service the host never created.
TEST_F(BlankTarServiceTest, EachStateSendsOnlyItsOwnRequests) {
  using S = tTarServiceState;
  using Reach = std::function<std::unique_ptr<tBlankTarService>()>;
  // The update each row tries; the finished service sent the same one before it finished,
  // so an update spared as unchanged would answer true.
  auto update = [](tBlankTarService& s) { return s.Update(40, false, false, 0, ""); };
  // Makes the create fail either by silence or by an answer with status 2, then restores the good
  // answer, so that services built afterwards are created normally.
  auto failedCreate = [this](bool answered) {
    if (answered)
      Answer(kTarCreateService, {}, 2);
    else
      Decline(kTarCreateService);
    auto service = Create();
    AnswerCreate(60);
    return service;
  };
  // The request codes one call must send, in order, and the state it must leave behind.
  struct Outcome {
    std::vector<int32_t> sent;
    S after;
  };
  // Each row gives a way to reach a state, what the service reports there, and the outcomes of
  // Start, Update and Finish tried separately. Finishing a service that was never created sends
  // nothing and returns false, yet still moves it to Finished. A non-final update takes FinalSent
  // back to Started.
  struct {
    const char* label;
    Reach reach;
    S state;
    bool open;
    Outcome start, update, finish;
  } rows[] = {
      {"create not answered", [&] { return failedCreate(false); }, S::NotCreated, false,
       {{}, S::NotCreated}, {{}, S::NotCreated}, {{}, S::Finished}},
      {"create failed", [&] { return failedCreate(true); }, S::NotCreated, false,
       {{}, S::NotCreated}, {{}, S::NotCreated}, {{}, S::Finished}},
      {"created", [&] { return Create(); }, S::Created, true,
       {{kTarStartService}, S::Started}, {{}, S::Created}, {{kTarFinishService}, S::Finished}},
      {"started", [&] { return Started(); }, S::Started, true,
       {{}, S::Started}, {{kTarUpdateService}, S::Started}, {{kTarFinishService}, S::Finished}},
      {"final update sent",
       [&] {
         auto service = Started();
         EXPECT_TRUE(service->Update(40, true, false, 0, ""));
         return service;
       },
       S::FinalSent, true, {{}, S::FinalSent}, {{kTarUpdateService}, S::Started},
       {{kTarFinishService}, S::Finished}},
      {"finished",
       [&] {
         auto service = Started();
         EXPECT_TRUE(update(*service));
         EXPECT_TRUE(service->Finish(40, 1, 0, ""));
         return service;
       },
       S::Finished, false, {{}, S::Finished}, {{}, S::Finished}, {{}, S::Finished}},
  };
  using Call = std::function<bool(tBlankTarService&)>;
  // The order must match the outcomes array in the loop below, since both are read with the same
  // index.
  const std::pair<const char*, Call> calls[] = {
      {"Start", [this](tBlankTarService& s) { return s.Start(15, 33, false, "", "", created); }},
      {"Update", update},
      {"Finish", [](tBlankTarService& s) { return s.Finish(40, 1, 0, ""); }},
  };
  for (const auto& row : rows) {
    const Outcome* outcomes[] = {&row.start, &row.update, &row.finish};
    for (size_t i = 0; i < std::size(calls); ++i) {
      SCOPED_TRACE(testing::Message() << row.label << ", " << calls[i].first);
      // A fresh service for every call, because the call before may have changed the state.
      auto service = row.reach();
      ASSERT_EQ(service->GetState(), row.state);
      EXPECT_EQ(service->IsOpen(), row.open);
      // Drops the requests that were needed to reach the state, so SentCodes lists only what the
      // call under test sends.
      endpoint().Clear();
      const bool result = calls[i].second(*service);
      EXPECT_EQ(SentCodes(), outcomes[i]->sent);
      EXPECT_EQ(result, !outcomes[i]->sent.empty()) << "every request here is answered done";
      EXPECT_EQ(service->GetState(), outcomes[i]->after);
    }
  }
}

TEST_F(BlankTarServiceTest, AFailedCreateKeepsNothingOfTheAnswer) {
  // The answer carries a service id although its status, 2, means failure; the id must not be
  // taken over.
  Answer(
      kTarCreateService, [](BlockView& r) { r.SetInt("serviceId", 501); }, 2);
  auto service = Create();
  EXPECT_EQ(service->GetServiceId(), 0);
  EXPECT_EQ(service->GetUpdatePeriod(), 0);
}

// The owner divides talk seconds by the period; one of 0 or less stands for no updates.
TEST_F(BlankTarServiceTest, AnUpdatePeriodBelowOneMeansNone) {
  const struct {
    int64_t answered;
    int32_t kept;
  } cases[] = {{60, 60}, {1, 1}, {0, 0}, {-5, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answered);
    AnswerCreate(c.answered);
    EXPECT_EQ(Create()->GetUpdatePeriod(), c.kept);
  }
}

TEST_F(BlankTarServiceTest, StartSendsItsBodyOnceAfterCreate) {
  auto service = Create();
  const TDateTime callerTime = EncodeDateTime(2024, 3, 15, 10, 1, 2, 999);
  EXPECT_TRUE(service->Start(15, 33, false, "Старт", "4957654321", callerTime));

  const auto& sent = Received(kTarStartService);
  EXPECT_EQ(sent.Int("serviceId"), 501);
  // The start stamp is the clock's time, 10:20:30, while callerTime is the argument; both are cut
  // to whole seconds, so 10:01:02.999 goes out as 10:01:02.
  EXPECT_DOUBLE_EQ(sent.Double("startStamp"), EncodeDateTime(2024, 3, 15, 10, 20, 30, 0));
  EXPECT_EQ(sent.Int("channel"), 15);
  EXPECT_EQ(sent.Int("zero64"), 0);
  EXPECT_DOUBLE_EQ(sent.Double("callerTime"), EncodeDateTime(2024, 3, 15, 10, 1, 2, 0));
  EXPECT_EQ(sent.Int("callerValue"), 33);
  EXPECT_EQ(sent.Text("phone"), "4957654321");
  EXPECT_EQ(U(sent.Text("notes")), U("Старт"));

  EXPECT_EQ(service->GetState(), tTarServiceState::Started);
  EXPECT_EQ(service->GetValue3(), 17);
  EXPECT_EQ(service->GetValue4(), 18);
  EXPECT_EQ(service->GetBalance(), 800);
  EXPECT_EQ(U(service->GetNotes()), U("Старт"));

  // Once started, a second Start returns false and sends nothing, even with the same arguments.
  EXPECT_FALSE(service->Start(15, 33, false, "Старт", "4957654321", callerTime));
  EXPECT_EQ(endpoint().Count(kTarStartService), 1u);

  auto unstamped = Create();
  // With the third argument true the stamp goes out as -1 in place of the clock's time; callerTime
  // is still passed.
  EXPECT_TRUE(unstamped->Start(15, 33, true, "", "", callerTime));
  EXPECT_EQ(Received(kTarStartService).Double("startStamp"), -1.0);
}

TEST_F(BlankTarServiceTest, AFailedStartKeepsTheServiceCreated) {
  Answer(
      kTarStartService, [](BlockView& r) { r.SetInt("balance", -5); }, 4);
  auto service = Create();
  EXPECT_FALSE(service->Start(15, 33, false, "Старт", "", created));
  EXPECT_EQ(service->GetState(), tTarServiceState::Created);
  // The balance is still the create's 900, not the -5 of the refused answer. The notes are empty
  // because those sent with the create are not kept; a successful Start or Finish sets them.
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
  // Kept exactly as sent, because the service must store this same value and pass it on as
  // lastTime with the next update.
  const TDateTime requestTime = first.Double("requestTime");
  EXPECT_DOUBLE_EQ(requestTime, EncodeDateTime(2024, 3, 15, 10, 20, 40, 0));
  EXPECT_EQ(first.Int("final"), 1);
  // The first update carries the create's start time.
  EXPECT_DOUBLE_EQ(first.Double("lastTime"), EncodeDateTime(2024, 3, 15, 10, 0, 5, 0));
  EXPECT_EQ(U(first.Text("notes")), U("Итог"));
  EXPECT_EQ(first.Int("extra"), 6);
  EXPECT_EQ(first.Int("zero1138"), 0);

  EXPECT_EQ(service->GetState(), tTarServiceState::FinalSent);
  EXPECT_EQ(service->GetLastTime(), requestTime);
  EXPECT_EQ(service->GetLastDuration(), 40);
  EXPECT_EQ(service->GetValue3(), 27);
  EXPECT_EQ(service->GetValue4(), 28);
  // The first update's answer, 700 - 1.
  EXPECT_EQ(service->GetBalance(), 699);
  EXPECT_EQ(service->GetResult1(), 1);
  EXPECT_EQ(service->GetResult2(), 2);
  EXPECT_EQ(service->GetResult3(), 3);
  EXPECT_EQ(service->GetChangedAt(), clock.Value());

  // A later update carries the previous one's request time; a non-final one goes back to 2.
  clock.AdvanceSeconds(5);
  EXPECT_TRUE(service->Update(45, false, false, 6, "Итог"));
  EXPECT_EQ(Received(kTarUpdateService).Double("lastTime"), requestTime);
  EXPECT_EQ(service->GetState(), tTarServiceState::Started);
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
    EXPECT_EQ(service->GetUpdatesSent(), c.sent ? 2 : 1);
  }
}

// The blank's id is asked once, for request 30, and every later request of the service names
// it: no call-out comes between a finish and its request 60. Once the order is closed the
// service sends nothing but its finish.
TEST_F(BlankTarServiceTest, OneQuestionForTheIdAndAClosedOrderGetsOnlyTheFinish) {
  auto service = Started();
  ASSERT_TRUE(service->Update(10, false, true, 0, "Итог"));
  EXPECT_EQ(blank.idAsked, 1);
  blank.closed = true;
  endpoint().Clear();
  EXPECT_EQ(Create()->GetState(), tTarServiceState::NotCreated) << "no service for a closed order";
  EXPECT_FALSE(service->Update(20, true, true, 0, "Итог"));
  EXPECT_TRUE(service->Finish(20, 0, 0, "Итог"));
  EXPECT_EQ(SentCodes(), (std::vector<int32_t>{kTarFinishService}));
  EXPECT_EQ(Received(kTarFinishService).Int("blankId"), blank.blankId);
}

TEST_F(BlankTarServiceTest, ASparedUpdateAnswersTheLastOnesResult) {
  auto service = Started();
  Answer(kTarUpdateService, {}, 2);
  EXPECT_FALSE(service->Update(30, false, false, 0, "Итог"));
  // The host would now accept the update, but the same values are not sent again, and the service
  // repeats the remembered failure.
  Answer(kTarUpdateService);
  EXPECT_FALSE(service->Update(30, false, false, 0, "Итог"));
  EXPECT_EQ(endpoint().Count(kTarUpdateService), 1u);
  // The failed update did not move the service on.
  EXPECT_DOUBLE_EQ(service->GetLastTime(), EncodeDateTime(2024, 3, 15, 10, 0, 5, 0));
  EXPECT_EQ(service->GetState(), tTarServiceState::Started);
}

TEST_F(BlankTarServiceTest, FinishSendsTheLastUpdatesTimeForItsDurationElseNow) {
  Answer(kTarFinishService, [](BlockView& r) {
    r.SetInt("result1", 11);
    r.SetInt("result2", 12);
    r.SetInt("result3", 13);
  });
  auto service = Started();
  const double callD = EncodeDateTime(2024, 3, 15, 10, 25, 0, 0);
  // The last value travels as the bit pattern of a double, which the request body then reads as a
  // time. The eight different bytes of the third would reveal a cut to 32 bits or a changed byte
  // order.
  service->SetCallTimes(1, 2, 0x1122334455667788, std::bit_cast<int64_t>(callD));
  ASSERT_TRUE(service->Update(40, false, false, 0, ""));
  const TDateTime updated = service->GetLastTime();
  // From 10:20:30 this leads to 10:22:05.5, so the time of the update and the current time cannot
  // be confused, and the half second shows where a time is cut.
  clock.AdvanceSeconds(95.5);

  EXPECT_TRUE(service->Finish(40, 509, 3, "Конец"));
  const auto& same = Received(kTarFinishService);
  EXPECT_EQ(same.Int("serviceId"), 501);
  EXPECT_EQ(same.Int("duration"), 40);
  // Duration 40 is that of the last update, so the finish repeats that update's time although the
  // clock has moved on.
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
  auto other = Started();
  ASSERT_TRUE(other->Update(40, false, false, 0, ""));
  // No update was sent for 41 seconds, so the finish takes the current time, cut to 10:22:05. The
  // missing call time is filled with the clock's value as well, but uncut, with its half second.
  EXPECT_TRUE(other->Finish(41, 509, 3, "Конец"));
  const auto& now = Received(kTarFinishService);
  EXPECT_EQ(now.Double("time"), EncodeDateTime(2024, 3, 15, 10, 22, 5, 0));
  EXPECT_EQ(now.Double("callDataD"), clock.Value());
}

// A failed update still becomes the last one sent, but not the last one charged: a finish
// with its duration carries the time of the last update the host took.
TEST_F(BlankTarServiceTest, FinishAfterAFailedUpdateOfItsDurationSendsTheLastChargedTime) {
  auto service = Started();
  ASSERT_TRUE(service->Update(30, false, false, 0, ""));
  const TDateTime charged = EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
  ASSERT_EQ(service->GetLastTime(), charged);
  // The update for 40 seconds fails at 10:20:40 and the finish comes at 10:20:50. Its duration
  // matches the failed update, so it sends neither of these times but 10:20:30, when the update
  // for 30 seconds succeeded.
  clock.AdvanceSeconds(10);
  Answer(kTarUpdateService, {}, 2);
  EXPECT_FALSE(service->Update(40, false, false, 0, ""));
  EXPECT_EQ(service->GetLastDuration(), 40);
  clock.AdvanceSeconds(10);

  EXPECT_TRUE(service->Finish(40, 509, 0, ""));
  EXPECT_EQ(Received(kTarFinishService).Double("time"), charged);
  // The finish does not send the failed update once more.
  EXPECT_EQ(endpoint().Count(kTarUpdateService), 2u);
}

// A finish the host refuses or does not answer is not spent: the service waits, sends
// nothing but the same request 60 again when retried, and is finished once the host takes
// it. A finish from inside the host's handling of request 60 sends nothing.
TEST_F(BlankTarServiceTest, ARefusedFinishWaitsAndIsSentAgainAsItWas) {
  struct {
    const char* label;
    bool answers;
  } cases[] = {{"refused", true}, {"not answered", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The counts below are totals, so the requests of the previous case have to go first.
    endpoint().Clear();
    if (c.answers)
      Answer(
          kTarFinishService, [](BlockView& r) { r.SetInt("result1", 11); }, 1);
    else
      Decline(kTarFinishService);
    auto service = Started();
    ASSERT_TRUE(service->Update(40, true, false, 0, "Связь"));
    EXPECT_FALSE(service->Finish(40, 9, 0, "Конец"));
    // A copy of the whole body, against which every retry is compared byte for byte.
    const std::vector<uint8_t> first = Received(kTarFinishService).bytes;
    EXPECT_EQ(service->GetState(), tTarServiceState::FinishPending);
    EXPECT_FALSE(service->IsOpen());
    EXPECT_EQ(service->GetResult1(), 1) << "a refused finish takes nothing of its answer";
    // Nothing else goes out for it, and a second Finish is no retry.
    EXPECT_FALSE(service->Finish(0, 0, 0, "Другое"));
    // Even a final and forced update is held back while the finish is pending.
    EXPECT_FALSE(service->Update(50, true, true, 0, "Связь"));
    EXPECT_EQ(endpoint().Count(kTarFinishService), 1u);
    EXPECT_EQ(endpoint().Count(kTarUpdateService), 1u);

    const TDateTime then = Now();
    clock.Set(then + 1);  // a retry a day later sends the same time and call data
    EXPECT_FALSE(service->RetryFinish());
    // Also proves that the second Finish, with its other duration, reason and notes, did not
    // overwrite the stored request.
    EXPECT_EQ(Received(kTarFinishService).bytes, first);
    Answer(kTarFinishService, [](BlockView& r) { r.SetInt("result1", 11); });
    EXPECT_TRUE(service->RetryFinish());
    EXPECT_EQ(Received(kTarFinishService).bytes, first);
    EXPECT_EQ(service->GetState(), tTarServiceState::Finished);
    EXPECT_EQ(service->GetResult1(), 11);
    EXPECT_EQ(service->GetNotes(), "Конец");
    // The first Finish and the two retries; the second Finish, which sent nothing, is not counted.
    EXPECT_EQ(service->GetFinishTries(), 3);
    EXPECT_FALSE(service->RetryFinish()) << "a finish the host took is never sent again";
    EXPECT_EQ(endpoint().Count(kTarFinishService), 3u);
    // Undoes the day's advance so that the next case starts from the same time.
    clock.Set(then);
  }

  endpoint().Clear();
  auto service = Started();
  // Both start as true, so the test also fails if the handler never runs and nothing sets them to
  // false.
  bool again = true, retried = true;
  int calls = 0;  // a service that did send again must not recurse without end
  // Runs while the outer Finish is still waiting for its answer, so the service must already
  // refuse a Finish and a RetryFinish at that point, before it knows the outcome.
  Answer(kTarFinishService, [&](BlockView&) {
    if (calls++ > 0) return;
    again = service->Finish(0, 0, 0, "");
    retried = service->RetryFinish();
  });
  EXPECT_TRUE(service->Finish(0, 0, 0, ""));
  EXPECT_FALSE(again);
  EXPECT_FALSE(retried);
  EXPECT_EQ(endpoint().Count(kTarFinishService), 1u);
}

// Requests 30 and 40 of a whole second carry that very second, not the one before.
TEST_F(BlankTarServiceTest, WholeSecondsGoOutAsTheyAre) {
  // A time of day is a fraction of a day and rarely exact in binary, so cutting it to the second
  // can fall just below and give 10:00:04. The checks therefore ask for the identical value
  // instead of a nearly equal one.
  const TDateTime whole = EncodeDate(2024, 3, 15) + EncodeTime(10, 0, 5, 0);
  // The start stamp comes from the clock, so the clock has to stand on the same whole second.
  clock.Set(whole);
  auto service = std::make_unique<tBlankTarService>(blank, 14, "", "", "", whole, 12, 2);
  EXPECT_EQ(Received(kTarCreateService).Double("startTime"), whole);
  ASSERT_TRUE(service->Start(15, 33, false, "", "", whole));
  EXPECT_EQ(Received(kTarStartService).Double("startStamp"), whole);
  EXPECT_EQ(Received(kTarStartService).Double("callerTime"), whole);
}
}  // namespace
