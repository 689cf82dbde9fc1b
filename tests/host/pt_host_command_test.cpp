// The pt-host program as a person runs it: scenario files and their faults, the demo as one
// JSON document, and a recording replayed as it was, or with the differences a changed
// recording has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "pt_host_run.h"
#include "store/database.h"
#include "store/tariff_engine.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {
using Outcome = PtHostOutcome;

std::string Scenario(const char* name) { return std::string(PT_SCENARIO_DIR) + "/" + name; }

class PtHostCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs of the suite at once (two build trees) out of each other's
    // files.
    FFolder = fs::temp_directory_path() /
              ("pt_host_cli_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  std::string File(const std::string& name, const std::string& text) const {
    const std::string path = (FFolder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path FFolder;
};
}  // namespace

TEST_F(PtHostCommandTest, RunsAScenarioAndTellsWhatTheModuleAnsweredEachStep) {
  const Outcome run = PtHostRun("run " + Scenario("talk_125s.pts") + " --module " PT_SERVICE_MODULE);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"paymentType: result true, id 13, name Служебный2\n",
                           "  18  attach A call=0x7001 channel=4 caller=111 -> true",
                           "  19  execute -> true, err 0\n",
                           "  31  archive -> true, err 0, answer 1\n",
                           "account 1: 500.00 before, 455.00 after, 45.00 charged\n",
                           "        H.1=I", "finalized: result true, errOut 0\n"})
    EXPECT_NE(run.out.find(Cp1251ToUtf8(line)), std::string::npos) << Cp1251ToUtf8(line) << "\n"
                                                                   << run.out;
}

// The summary says what the run charged in all, and when it charged nothing, why.
TEST_F(PtHostCommandTest, TheSummarySaysWhatTheRunChargedOrThatItChargedNothing) {
  const std::string annulledUntalked = File("annulled.pts",
      "session 0x6001\n"
      "account 1 phones=111 balance=500.00 currency=810\n"
      "currency 810 name=RUB\n"
      "open record={record} session=0x6001 blank-id={blank-id} order={order} phone=111 "
      "data=\"localPhones=111\\r\\ndestPhones=84951234567\\r\\n\"\n"
      "annul\n"
      "save\n"
      "destroy\n");
  const struct {
    std::string scenario;
    const char* line;
  } cases[] = {
      {Scenario("talk_125s.pts"), "charged: total 45.00\n"},
      {annulledUntalked,
       "charged: total 0.00, note nothing charged: the orders made no tariff service\n"},
      // The money does not cover the order: its finish is refused and its service stays open.
      {File("poor.pts", [&] {
         std::string text = Read(Scenario("talk_125s.pts"));
         text.replace(text.find("balance=500.00"), 14, "balance=10.00");
         return text;
       }()),
       "charged: total 0.00, held 0.00, openServices 1, note nothing charged: a finish the "
       "account could not pay left a service open\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = PtHostRun("run " + c.scenario + " " PT_SERVICE_MODULE);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.line << "\n" << run.out;
  }
}

// A scenario run again on a database file: its account keeps the balance the first run left
// (the set-up step does not start it anew), and its order is a new order that pays again.
TEST_F(PtHostCommandTest, AScenarioRunAgainOnADatabaseFileGoesOnFromTheLedger) {
  const std::string run = "run " + Scenario("talk_125s.pts") + " " PT_SERVICE_MODULE " --db " +
                          (FFolder / "host.db").string();
  const Outcome first = PtHostRun(run);
  const Outcome second = PtHostRun(run);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(first.out.find("account 1: 500.00 before, 455.00 after, 45.00 charged\n"),
            std::string::npos)
      << first.out;
  for (const char* line : {"account 1: 455.00 before, 410.00 after, 45.00 charged\n",
                           "payment type 13, order 1112, status 5, saved 1 time(s)",
                           "ledger: openServices 0, held 0.00, postingsSum 0.00\n"})
    EXPECT_NE(second.out.find(line), std::string::npos) << line << "\n" << second.out;
}

// Each demo on a file keeps its order in a record of its own; a database another program
// keeps locked past the busy deadline fails the run, which says why.
TEST_F(PtHostCommandTest, EachDemoKeepsItsOwnRecordAndALockedDatabaseFailsTheRun) {
  const std::string db = (FFolder / "host.db").string();
  const std::string demo = "demo " PT_SERVICE_MODULE " --db " + db;
  const Outcome first = PtHostRun(demo);
  ASSERT_EQ(first.status, 0) << first.out;
  {
    std::shared_ptr<Database> other = Database::Open(db);
    other->Exec("UPDATE settings SET value = 200 WHERE name = 'busy_deadline_ms'");
    other->Begin();
    const Outcome locked = PtHostRun(demo);
    EXPECT_EQ(locked.status, 1) << locked.out;
    EXPECT_NE(locked.out.find("database is locked"), std::string::npos) << locked.out;
    other->Rollback();
    // The short deadline was for the locked run only: on a loaded machine it would fail the
    // next run on its own connections' waits.
    other->Exec("UPDATE settings SET value = 30000 WHERE name = 'busy_deadline_ms'");
  }
  const Outcome second = PtHostRun(demo);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(first.out.find("stored blank: record 0x5001, blank id 0x200000457, payment type 13,"
                           " order 1111, status 5"),
            std::string::npos)
      << first.out;
  EXPECT_NE(second.out.find("stored blank: record 0x5002, blank id 0x200000458, payment type 13,"
                            " order 1112, status 5"),
            std::string::npos)
      << second.out;
}

// A recording that cannot be written stops the run before it starts: nothing is charged, and
// no database is made.
TEST_F(PtHostCommandTest, ARecordingThatCannotBeWrittenStopsTheRunFirst) {
  const std::string db = (FFolder / "host.db").string();
  const Outcome record = PtHostRun("record /nonexistent/folder/run.ptr " +
                                   Scenario("talk_125s.pts") + " " PT_SERVICE_MODULE " --db " + db);
  EXPECT_EQ(record.status, 2);
  EXPECT_NE(record.out.find("pt-host: /nonexistent/folder/run.ptr: cannot be written"),
            std::string::npos)
      << record.out;
  EXPECT_EQ(record.out.find("account 1:"), std::string::npos) << record.out;
  EXPECT_FALSE(fs::exists(db));
}

// A scenario that sets up no exchange of its own runs, on a new database, on the demo's: the
// phone 111's account pays.
TEST_F(PtHostCommandTest, AScenarioWithoutAnExchangeOfItsOwnRunsOnTheDemos) {
  const std::string scenario = File("bare.pts",
      "session 0x6001\n"
      "open record={record} session=0x6001 blank-id={blank-id} order={order} phone=111 "
      "data=\"localPhones=111\\r\\ndestPhones=84951234567\\r\\nServNotes=X\\r\\nnumLKA=4\\r\\n"
      "numLKB=5\\r\\n\"\n"
      "execute\nanswer A\nanswer B\ntalk-start\nservices-start\ntick 30\n"
      "release B\nrelease A\ndetach B\ndetach A\narchive\n");
  const Outcome run = PtHostRun("run " + scenario + " " PT_SERVICE_MODULE " --db " +
                                (FFolder / "new.db").string());
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"exchange: the demo's, in a new database\n",
                           "account 1: 500.00 before, 465.00 after, 35.00 charged\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

// The demo's order reads as an exchange's would: its operator, its calls' channels and
// numbers, and the time it was taken, with no placeholder of a value the host did not give.
TEST_F(PtHostCommandTest, TheDemosOrderShowsRealValues) {
  const Outcome demo = PtHostRun("demo " PT_SERVICE_MODULE);
  ASSERT_EQ(demo.status, 0) << demo.out;
  for (const char* line : {"Взят оператором 107", "Присоединен вызов [Канал=4,АОН=111]",
                           "Присоединен вызов [Канал=5,АОН=84951234567]"})
    EXPECT_NE(demo.out.find(Cp1251ToUtf8(line)), std::string::npos) << Cp1251ToUtf8(line);
  for (const char* placeholder : {"оператором -1", "Канал=-1", "АОН=]", "1899"})
    EXPECT_EQ(demo.out.find(Cp1251ToUtf8(placeholder)), std::string::npos)
        << Cp1251ToUtf8(placeholder) << "\n" << demo.out;
}

TEST_F(PtHostCommandTest, TheDemoAsOneJsonDocument) {
  const Outcome demo = PtHostRun("demo " PT_SERVICE_MODULE " --json --trace", false);
  ASSERT_EQ(demo.status, 0) << demo.out;
  QJsonParseError error{};
  const QJsonObject document =
      QJsonDocument::fromJson(QByteArray::fromStdString(demo.out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(document["paymentType"]["name"].toString(), QString::fromUtf8(u8"Служебный2"));
  // The seeded account pays the ordered service X and three begun minutes of talk.
  EXPECT_EQ(document["accounts"][0]["before"].toString(), "500.00");
  EXPECT_EQ(document["accounts"][0]["after"].toString(), "455.00");
  EXPECT_EQ(document["ledger"]["openServices"].toInt(-1), 0);
  EXPECT_EQ(document["ledger"]["postingsSum"].toString(), "0.00");
  EXPECT_EQ(document["stored"][0]["order"].toInt(), 1111);
  EXPECT_TRUE(document["stored"][0]["text"].toString().contains(QString::fromUtf8(u8"Архивирован")));
  // The archived order's stored text, converted from Windows-1251 and escaped.
  const QJsonArray steps = document["steps"].toArray();
  QString saved;
  for (const QJsonValue step : steps)
    if (step.toObject()["step"].toString() == "save") saved = step.toObject()["data"].toString();
  EXPECT_TRUE(saved.contains(QString::fromUtf8(u8"Архивирован\r\n"))) << saved.toStdString();
  EXPECT_GT(document["trace"].toArray().size(), steps.size());
}

TEST_F(PtHostCommandTest, FaultsSayWhatIsWrongAndEndWithTheirStatus) {
  const std::string bad = File("bad.pts", "open record=0x5001\ntick 5 seconds\n");
  const std::string recording = File("bad.ptr", "init 1 result=1 err=0\nto-module 3 code=1\n");
  // A block whose size field claims 255 bytes of its 4: the module would read past it.
  const std::string overlong = File(
      "overlong.ptr", "to-module 1 code=0x30001 handle=0x1 result=0 err=0 sent=FF000000 answered=FF000000\n");
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"run " + bad, 2, bad + ":2: tick: one value too many (\"seconds\")"},
      {"run " + (FFolder / "none.pts").string(), 2, "none.pts: cannot be read"},
      {"replay " + recording, 2, recording + ":2: the message's number 2 is expected"},
      {"replay " + overlong, 2, overlong + ":1: the block's size fields claim more than its 4 bytes"},
      {"frobnicate", 2, "pt-host: unknown command frobnicate"},
      {"run", 2, "pt-host: run needs a file"},
      {"demo --db", 2, "pt-host: --db needs a file name"},
      {"demo a.so b.so", 2, "pt-host: too many files for demo"},
      {"demo " + (FFolder / "none.so").string(), 1, "none.so"},
      {"run " + FFolder.string(), 2, FFolder.string() + ": is a folder, not a scenario file"},
      {"demo " PT_SERVICE_MODULE " --db " + bad, 1, bad + ": "},
  };
  // What an earlier build wrote beside pt-host does not count.
  std::filesystem::remove(std::string(PT_HOST_PROGRAM) + ".ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome run = PtHostRun(c.args);
    EXPECT_EQ(run.status, c.status);
    const size_t at = run.out.find(c.message);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(c.message, at + 1), std::string::npos) << "said once\n" << run.out;
  }
  // A file that is no module gets no log setting beside pt-host.
  EXPECT_EQ(Read(std::string(PT_HOST_PROGRAM) + ".ini").find("none.so"), std::string::npos);
}

// The recording with from changed to to on the first line of the kind that holds marker;
// number: the message's number on that line.
std::string ChangeLine(std::string recording, const std::string& kind, const std::string& marker,
                       const std::string& from, const std::string& to, std::string& number) {
  for (size_t line = 0; line < recording.size(); line = recording.find('\n', line) + 1) {
    const size_t end = recording.find('\n', line);
    if (recording.compare(line, kind.size() + 1, kind + " ") != 0 ||
        recording.find(marker, line) > end || recording.find(from, line) > end)
      continue;
    const size_t numberAt = line + kind.size() + 1;
    number = recording.substr(numberAt, recording.find(' ', numberAt) - numberAt);
    return recording.replace(recording.find(from, line), from.size(), to);
  }
  ADD_FAILURE() << "no " << kind << " line with " << marker;
  return recording;
}

TEST_F(PtHostCommandTest, AReplayOfTheRecordingDiffersNowhereAChangedOneWhereItWasChanged) {
  const std::string recording = (FFolder / "talk.ptr").string();
  const std::string demoRecording = (FFolder / "demo.ptr").string();
  ASSERT_EQ(PtHostRun("record " + demoRecording + " demo " PT_SERVICE_MODULE).status, 0);
  ASSERT_EQ(PtHostRun("record " + recording + " " + Scenario("talk_125s.pts") +
                      " " PT_SERVICE_MODULE).status,
            0);
  for (const std::string& recorded : {demoRecording, recording}) {
    const Outcome same = PtHostRun("replay " + recorded + " " PT_SERVICE_MODULE);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_NE(same.out.find("differences 0\n"), std::string::npos) << same.out;
  }

  const std::string text = Read(recording);
  char archive[64];
  std::snprintf(archive, sizeof archive, " code=0x%X handle=", PTM_BLANK_ARCHIVE);
  char getValue[32];
  std::snprintf(getValue, sizeof getValue, " code=0x%X ", HCM_GLOBAL_GET_VALUE);
  char saveData[32];
  std::snprintf(saveData, sizeof saveData, " code=0x%X ", PTM_BLANK_SAVE_DATA);
  // "ServNotes=X" and "ServNotes=Y" in the recording's hex.
  const std::string kServNotesX = "536572764E6F7465733D58", kServNotesY = "536572764E6F7465733D59";
  std::string archiveNo, callOutNo, saveNo;
  const struct {
    std::string changed;
    std::string difference;
    bool alone;  // the change makes no other difference
  } cases[] = {
      // The module's answer to the archive, as if it had refused.
      {ChangeLine(text, "to-module", archive, " result=1 ", " result=0 ", archiveNo),
       "\nmessage " + archiveNo + " PTM_BLANK_ARCHIVE: result recorded 0, replayed 1\n", true},
      // The module's first question for a host value recorded as a message of no code: the
      // module's own question stands in its place and is declined, which may change what the
      // module does next.
      {ChangeLine(text, "to-host", getValue, getValue, " code=0xABCDE ", callOutNo),
       "\nmessage " + callOutNo + " 0xABCDE: code recorded 0xABCDE, replayed HCM_GLOBAL_GET_VALUE\n",
       false},
      // The stored text the module saved, one character changed far into it: the difference
      // shows where the two texts part.
      {ChangeLine(text, "to-module", saveData, kServNotesX, kServNotesY, saveNo),
       "\nmessage " + saveNo + " PTM_BLANK_SAVE_DATA: data recorded from character ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difference);
    const Outcome differs =
        PtHostRun("replay " + File("changed.ptr", c.changed) + " " PT_SERVICE_MODULE);
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.out.find(c.difference), std::string::npos) << differs.out;
    if (c.alone) {
      EXPECT_NE(differs.out.find("differences 1\n"), std::string::npos) << differs.out;
    }
    if (c.changed.find(kServNotesY) != std::string::npos) {
      EXPECT_NE(differs.out.find("ServNotes=Y"), std::string::npos) << differs.out;
      EXPECT_NE(differs.out.find("ServNotes=X"), std::string::npos) << differs.out;
    }
  }
}

// An order whose record the store refuses (it holds another blank's order) is not kept, so it
// is charged nothing: the run says why and fails, and the record's own order keeps its charge.
TEST_F(PtHostCommandTest, AnOrderTheStoreDoesNotKeepChargesNothing) {
  const std::string db = (FFolder / "orders.db").string();
  const Outcome first =
      PtHostRun("run " + Scenario("talk_125s.pts") + " --module " PT_SERVICE_MODULE " --db " + db);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_NE(first.out.find("stored blank: record 0x5001"), std::string::npos) << first.out;
  // The same talk on another blank that names the first order's record.
  std::string text = Read(Scenario("talk_125s.pts"));
  const size_t open = text.find("open record={record}");
  ASSERT_NE(open, std::string::npos);
  text.replace(open, text.find(" session=", open) - open, "open record=0x5001");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"{blank-id}", "0x200000999"}, {"{order}", "2222"}})
    text.replace(text.find(from), from.size(), to);
  const Outcome second =
      PtHostRun("run " + File("other.pts", text) + " --module " PT_SERVICE_MODULE " --db " + db);
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_NE(second.out.find("database failure (" + db + "): "), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("account 1: 455.00 before, 455.00 after"), std::string::npos)
      << second.out;
  const std::shared_ptr<Database> kept = Database::Open(db);
  EXPECT_EQ(kept->QueryInt("SELECT count(*) FROM services WHERE blank_id = 8589937049"), 0);
  EXPECT_EQ(kept->QueryInt("SELECT balance FROM accounts WHERE id = 1"), 4550000);
}

// A database URI's password shows nowhere: not in the database line of a plain, JSON or traced
// run, not in the error of a database that cannot be opened.
TEST_F(PtHostCommandTest, ADatabasePasswordShowsNowhere) {
  std::vector<std::string> uris = {
      "'postgresql://pt:secretword@/pt?host=/nonexistent'",
      "'postgresql:///pt?host=/nonexistent&password=secretword'"};
  if (const char* server = std::getenv("PT_TEST_POSTGRES"); server && *server) {
    // A server that trusts its socket takes any password: the run goes through.
    const std::string uri = server;
    uris.push_back("'" + uri + (uri.find('?') == std::string::npos ? "?" : "&") +
                   "password=secretword'");
  }
  for (const std::string& uri : uris)
    for (const char* output : {"", " --json", " --trace"}) {
      SCOPED_TRACE(uri + output);
      const Outcome run = PtHostRun("demo " PT_SERVICE_MODULE " --db " + uri + output);
      EXPECT_EQ(run.out.find("secretword"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("***"), std::string::npos) << run.out;
    }
}

// What an account line says was charged is what the run's orders took from the account, also
// when the account paid for another order meanwhile (here a reservation of an earlier run that
// expired during this one).
TEST_F(PtHostCommandTest, AnAccountsChargeIsWhatTheRunsOrdersTookFromIt) {
  const std::string db = (FFolder / "shared.db").string();
  const std::string run = "run " + Scenario("talk_125s.pts") + " " PT_SERVICE_MODULE " --db " + db;
  ASSERT_EQ(PtHostRun(run).status, 0);
  {
    // Another order's service on the same account, left open two days ago.
    TariffEngine engine(Database::Open(db));
    engine.SetClock([] { return int64_t(std::time(nullptr)) - 2 * 86400; });
    engine.SetSessionPhone(0x300000001, "111");
    engine.Authorize(0x300000001, false);
    TariffEngine::ServiceRequest other;
    other.blankId = 0x300000001;
    other.kind = 12;
    other.startTime = 45000.5;
    other.phone = "84951234567";
    other.notes = "X";
    ASSERT_EQ(engine.CreateService(other).error, 0);
  }
  const Outcome second = PtHostRun(run);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("account 1: 455.00 before, 380.00 after, 45.00 charged\n"),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("charged: total 45.00\n"), std::string::npos) << second.out;
}

// The demo fails when its order is not archived and paid, saying which and why; a scenario
// that ran keeps its success and tells the refusals in its lines.
TEST_F(PtHostCommandTest, ADemoWhoseOrderIsNotArchivedAndPaidFails) {
  const std::string db = (FFolder / "poor.db").string();
  const std::string demo = "demo " PT_SERVICE_MODULE " --db " + db;
  ASSERT_EQ(PtHostRun(demo).status, 0);
  TariffEngine(Database::Open(db)).SetBalance(1, 100000);  // 10.00 left
  const Outcome poor = PtHostRun(demo);
  EXPECT_EQ(poor.status, 1) << poor.out;
  EXPECT_NE(poor.out.find("pt-host: order 1112 was not archived (status 2): the order is not"
                          " archived and paid"),
            std::string::npos)
      << poor.out;
  EXPECT_NE(poor.out.find("account 1: 10.00 before, 10.00 after, 0.00 charged"),
            std::string::npos)
      << poor.out;
}

// An account that allows viewing only is never charged: not when the operator executes the
// order (the module's full authorisation is refused), nor when a hostile host connects the
// calls itself and the order is archived (the called side's service is refused, and so is
// the archive's charge).
TEST_F(PtHostCommandTest, AViewOnlyAccountIsNeverCharged) {
  std::string talk = Read(Scenario("talk_125s.pts"));
  talk.replace(talk.find("balance=500.00"), 14, "balance=100.00 access=view");
  const std::string hostile =
      "session 0x6001\n"
      "account 1 phones=111 balance=100.00 currency=810 access=view\n"
      "currency 810 name=RUB\n"
      "orderable X code=1500 price=30.00\n"
      "zone 8495 id=495 name=M rate=5.00\n"
      "open record={record} session=0x6001 blank-id={blank-id} order={order} phone=111 "
      "data=\"localPhones=111\\r\\ndestPhones=84951234567\\r\\nServNotes=X\\r\\n\"\n"
      "hostile-connect A call=0x7001 phone=111 channel=4\n"
      "hostile-connect B call=0x7002 phone=84951234567 channel=5\n"
      "talk-start\nservices-start\ntick 125\nrelease B\nrelease A\ndetach B\ndetach A\n"
      "archive\nsave\ndestroy\n";
  for (const auto& [name, text] :
       {std::pair<std::string, std::string>{"executed.pts", talk}, {"hostile.pts", hostile}}) {
    SCOPED_TRACE(name);
    const Outcome run = PtHostRun("run " + File(name, text) + " " PT_SERVICE_MODULE);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("account 1: 100.00 before, 100.00 after, 0.00 charged\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("archive -> true, err 0, answer 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("charged: total 0.00"), std::string::npos) << run.out;
  }
}
