// The program log: hourly file names, the line format and cut, tagged files, the
// log-server library and its fall-back to the file.
#include "support/program_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "fake_log_server.h"
#include "support/clock.h"
#include "support/dynamic_library.h"
#include "support/file_system.h"

namespace fs = std::filesystem;

namespace {
// A missing file reads as an empty string, so a lost line shows as a failed comparison. Binary
// mode keeps the CR LF that the tests compare.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramLogTest : public ::testing::Test {
 protected:
  // The log appends, so lines left by an earlier run would spoil the exact comparisons; the folder
  // is emptied first.
  void SetUp() override {
    FFolder =
        fs::temp_directory_path() /
        ("pt_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  std::string Pattern() const {
    return LogFileNamePattern(FFolder.string() + kFolderSeparator, "pt_ServiceEx.so");
  }
  fs::path FileAt(const std::string& day, const std::string& hour) const {
    return FFolder / "Logs" / day / (hour + "_pt_ServiceEx.so.log");
  }

  fs::path FFolder;
  // The time stands at 14:05:09.250 until a test moves it, which makes stamps and file names
  // predictable.
  ScopedClock FClock{EncodeDateTime(2006, 3, 7, 14, 5, 9, 250)};
};

// The state is reached through an entry looked up in the loaded library, so the handle must be
// that of the library the log uses; the callers check it for null first.
FakeLogServerState* Server(void* library) {
  return reinterpret_cast<FakeLogServerFn>(DynamicLibraryEntry(library, "FakeLogServer"))();
}
}  // namespace

// WriteLine puts the stamp before the text and WriteRaw does not; both end the line with CR LF and
// append to the same file.
TEST_F(ProgramLogTest, WritesAStampedLineToTheHourlyFileCreatingItsFolders) {
  tUniLog log(Pattern(), "");
  EXPECT_FALSE(log.ServerMode());
  ASSERT_TRUE(log.WriteLine("Зависших объектов: 2"));
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "14:05:09.250 Зависших объектов: 2\r\n");
  ASSERT_TRUE(log.WriteRaw("raw"));
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "14:05:09.250 Зависших объектов: 2\r\nraw\r\n");
}

// The file name is worked out anew at each write: 3600 seconds after 14:05:09 the line goes to
// file 15, and midnight moves it to file 00 in the next day's folder.
TEST_F(ProgramLogTest, LinesOfTwoHoursGoToTwoFiles) {
  tUniLog log(Pattern(), "");
  log.WriteLine("one");
  FClock.AdvanceSeconds(3600);
  log.WriteLine("two");
  FClock.Set(EncodeDateTime(2006, 3, 8, 0, 0, 0, 0));
  log.WriteLine("three");
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "14:05:09.250 one\r\n");
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "15")), "15:05:09.250 two\r\n");
  EXPECT_EQ(ReadFile(FileAt("2006_03_08", "00")), "00:00:00.000 three\r\n");
}

// The limit counts the line break: 10000 characters are cut to 8191 with no room for CR LF, while
// 8189 + 2 = 8191 just fits.
TEST_F(ProgramLogTest, ALongLineIsCutTo8191BytesLosingItsLineBreak) {
  tUniLog log(Pattern(), "");
  const std::string text(10000, 'x');
  log.WriteRaw(text);
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), text.substr(0, 8191));
  fs::remove(FileAt("2006_03_07", "14"));
  log.WriteRaw(std::string(8189, 'y'));  // exactly fits with its line break
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), std::string(8189, 'y') + "\r\n");
}

// The tag goes before the hour in the file name; an empty tag means the plain file.
TEST_F(ProgramLogTest, TaggedLinesGoToTheTaggedFileBesideIt) {
  tUniLog log(Pattern(), "");
  log.WriteLineTagged("t", "AUTODIAL");
  log.WriteRawTagged("r", "");
  EXPECT_EQ(ReadFile(FFolder / "Logs/2006_03_07/AUTODIAL_14_pt_ServiceEx.so.log"),
            "14:05:09.250 t\r\n");
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "r\r\n");
}

TEST_F(ProgramLogTest, AFolderThatCannotBeMadeLosesTheLine) {
  std::ofstream(FFolder / "Logs") << "a file where the folder should be";
  tUniLog log(Pattern(), "");
  EXPECT_FALSE(log.WriteLine("lost"));
}

// The name is a pattern filled in with date and hour, so the quotes and the letters MM in the
// folder must come through unchanged.
TEST_F(ProgramLogTest, FolderNamesWithQuotesStayLiteral) {
  if (kFolderSeparator == '\\') GTEST_SKIP() << "a Windows file name cannot hold a double quote";
  const fs::path odd = FFolder / "a\"b 'c' MM";
  tUniLog log(LogFileNamePattern(odd.string() + kFolderSeparator, "m.so"), "");
  ASSERT_TRUE(log.WriteRaw("q"));
  EXPECT_EQ(ReadFile(odd / "Logs/2006_03_07/14_m.so.log"), "q\r\n");
}

TEST_F(ProgramLogTest, ServerModeSendsEveryLineAndWritesNoFile) {
  tUniLog log(Pattern(), "level=3", FAKE_LOG_SERVER);
  ASSERT_TRUE(log.ServerMode());
  void* library = LoadedDynamicLibrary(FAKE_LOG_SERVER);
  ASSERT_NE(library, nullptr);
  FakeLogServerState* server = Server(library);
  EXPECT_EQ(server->initCalls, 1);
  EXPECT_EQ(server->initNumber, 500);
  EXPECT_STREQ(server->settings, "level=3");

  // Set after the log was made, these globals still reach the server, so the log reads them when
  // it writes.
  HostExeName = "host";
  ModuleName = "pt_ServiceEx.so";
  server->sendResult = 1;
  EXPECT_TRUE(log.WriteLineTagged("hello", "T"));
  EXPECT_STREQ(server->lastText, "hello");
  EXPECT_STREQ(server->lastTag, "T");
  EXPECT_STREQ(server->lastHost, "host");
  EXPECT_STREQ(server->lastModule, "pt_ServiceEx.so");
  EXPECT_DOUBLE_EQ(server->lastTime, Now());
  // A raw line carries the time 0 to the server, as it has no stamp.
  log.WriteRaw("raw");
  EXPECT_EQ(server->lastTime, 0.0);
  EXPECT_FALSE(fs::exists(FFolder / "Logs"));

  // A line the server does not take falls back to the file.
  server->sendResult = 0;
  log.WriteLine("kept");
  EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "14:05:09.250 kept\r\n");
  FreeDynamicLibrary(library);
}

TEST_F(ProgramLogTest, AMissingOrIncompleteLibraryMeansFileOnly) {
  for (const char* library : {"NoSuchLogServer.so", FAKE_LOG_SERVER_INCOMPLETE}) {
    tUniLog log(Pattern(), "level=3", library);
    EXPECT_FALSE(log.ServerMode()) << library;
    // Otherwise the second library's line would be appended to the first one's file.
    fs::remove_all(FFolder / "Logs");
    log.WriteLine("to file");
    EXPECT_EQ(ReadFile(FileAt("2006_03_07", "14")), "14:05:09.250 to file\r\n");
  }
}

TEST_F(ProgramLogTest, WritesFromSeveralThreadsNeverInterleave) {
  tUniLog log(Pattern(), "");
  auto writer = [&log](char c) {
    for (int i = 0; i < 200; ++i) log.WriteRaw(std::string(300, c));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  const std::string all = ReadFile(FileAt("2006_03_07", "14"));
  // 400 lines of 300 + 2 bytes must fill the file exactly, and each 302-byte piece must hold a
  // single letter; which thread comes first is left open.
  ASSERT_EQ(all.size(), 400u * 302u);
  for (size_t at = 0; at < all.size(); at += 302) {
    EXPECT_EQ(all.substr(at, 302), std::string(300, all[at]) + "\r\n") << at;
  }
}

namespace {
// OpenProgramLog takes its settings from beside the running executable, this test program:
// the Debug setting from <executable>.ini under the module's file name (here the program's
// own, as the log code is linked into it) and the log-server library from its folder. The
// test puts both there and removes them again.
class OpenProgramLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here skips the test body, which needs to start with no log open.
    ASSERT_EQ(ProgramLog, nullptr);
    RemoveFiles();
  }
  // Closing comes first, since Windows does not delete a library that is loaded.
  void TearDown() override {
    CloseProgramLog();
    RemoveFiles();
  }
  void RemoveFiles() {
    fs::remove(FIni);
    fs::remove(FLibrary);
  }
  // copy_file throws when the target exists, so RemoveFiles must have run before. The library is
  // put there in every case, so that a missing setting, not a missing library, keeps the log to
  // files.
  void Install(const std::string& ini) {
    if (!ini.empty()) std::ofstream(FIni, std::ios::binary) << ini;
    fs::copy_file(FAKE_LOG_SERVER, FLibrary);
  }
  void* LoadedLibrary() const { return LoadedDynamicLibrary(FLibrary.string()); }

  // The other three fields are built from FExe in order of declaration, so it must stay first.
  const fs::path FExe = HostExePath();
  const std::string FName = FExe.filename().string();
  const fs::path FIni = fs::path(FExe).replace_extension(".ini");
  const fs::path FLibrary = FExe.parent_path() / kLogServerLibrary;
};
}  // namespace

// One test, as its cases share the files beside the executable.
TEST_F(OpenProgramLogTest, DebugSettingBesideTheExecutableChoosesTheLogServer) {
  struct Case {
    std::string ini;       // empty: no ini file
    const char* settings;  // nullptr: file only, the library not even loaded
  };
  // The first case has the name in another section too, with a value that must not be taken; its
  // right value holds an equals sign of its own.
  const Case cases[] = {
      {"[Other]\r\n" + FName + "=wrong\r\n[Debug]\r\n" + FName + "=level=3\r\n", "level=3"},
      {"", nullptr},
      {"[Debug]\r\nother_module.so=level=3\r\n", nullptr},
      {"[Debug]\r\n" + FName + "=\r\n", nullptr},
      {"[NoDebug]\r\n" + FName + "=level=3\r\n", nullptr},
  };
  for (const Case& c : cases) {
    Install(c.ini);
    OpenProgramLog();
    ASSERT_NE(ProgramLog, nullptr) << c.ini;
    EXPECT_EQ(HostExeName, FName);
    EXPECT_EQ(ModuleName, FName);
    EXPECT_EQ(ProgramLog->ServerMode(), c.settings != nullptr) << c.ini;
    void* library = LoadedLibrary();
    if (c.settings == nullptr) {
      EXPECT_EQ(library, nullptr) << c.ini;
    } else {
      ASSERT_NE(library, nullptr) << "loaded from the executable's folder";
      FakeLogServerState* server = Server(library);
      EXPECT_STREQ(server->settings, c.settings);
      EXPECT_EQ(server->initNumber, 500);
      EXPECT_TRUE(WriteLog("hello"));
      EXPECT_STREQ(server->lastText, "hello");
      EXPECT_STREQ(server->lastHost, FName.c_str());
      EXPECT_STREQ(server->lastModule, FName.c_str());
      // Given back before the log closes, as the next case expects the library to be no longer
      // loaded.
      FreeDynamicLibrary(library);
    }
    CloseProgramLog();
    RemoveFiles();
  }
}

TEST(ProgramLogGlobal, WriteLogWithoutALogAnswersFalse) {
  // This makes sure that the false below comes from having no log, not from a failed write to one
  // left open.
  ASSERT_EQ(ProgramLog, nullptr);
  EXPECT_FALSE(WriteLog("nowhere"));
}
