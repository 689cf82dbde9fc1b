// The log-server client library Sarvik.so: what the program log hands it comes out as one
// system-log message per line, read back here through the test socket it sends to instead.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/program_log.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {
using InitFn = uint8_t (*)(const char*, int32_t);
using DoneFn = void (*)();
using SendFn = uint8_t (*)(double, const char*, const char*, const char*, const char*);

// A datagram socket bound in a fresh folder, named to the library by PT_SYSLOG_SOCKET.
class LogServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("pt_syslog_" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
    const std::string path = (FFolder / "log").string();
    FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(FSocket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval wait{2, 0};  // a line that never comes fails the test instead of hanging it
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setenv("PT_SYSLOG_SOCKET", path.c_str(), 1);
    FLibrary = dlopen(SARVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(FLibrary, nullptr) << dlerror();
    init = reinterpret_cast<InitFn>(dlsym(FLibrary, "DLL_Initialize"));
    done = reinterpret_cast<DoneFn>(dlsym(FLibrary, "DLL_Finalize"));
    send = reinterpret_cast<SendFn>(dlsym(FLibrary, "DLL_MessageToLogServer"));
    ASSERT_TRUE(init && done && send);
  }
  void TearDown() override {
    ::unsetenv("PT_SYSLOG_SOCKET");
    if (FLibrary) dlclose(FLibrary);
    if (FSocket >= 0) ::close(FSocket);
    fs::remove_all(FFolder);
  }
  // The next datagram, or "<none>" after the wait.
  std::string Receive() {
    char buffer[9000];
    const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
    return n < 0 ? "<none>" : std::string(buffer, size_t(n));
  }

  InitFn init = nullptr;
  DoneFn done = nullptr;
  SendFn send = nullptr;
  fs::path FFolder;
  int FSocket = -1;
  void* FLibrary = nullptr;
};
}  // namespace

TEST_F(LogServerTest, EachLineBecomesOneMessageWithModuleHostAndTag) {
  ASSERT_EQ(init("ident=pt_ServiceEx facility=local3", 500), 1);
  // <158>: facility local3 (19 * 8) at level info (6).
  const struct {
    const char* tag;
    const char* text;
    std::string message;
  } cases[] = {
      {"", "Зависших объектов: 2", "<158>pt_ServiceEx: pt_ServiceEx.so (pt-host): Зависших объектов: 2"},
      {"autodial", "x", "<158>pt_ServiceEx: pt_ServiceEx.so (pt-host) [autodial]: x"},
      // A line break inside a line never starts a second message.
      {"", "one\r\nforged: two", "<158>pt_ServiceEx: pt_ServiceEx.so (pt-host): one  forged: two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(send(0.0, "pt-host", "pt_ServiceEx.so", c.tag, c.text), 1);
    // The texts come in Windows-1251 and leave in UTF-8.
    EXPECT_EQ(Receive(), Cp1251ToUtf8(c.message));
  }
  done();
  EXPECT_EQ(send(0.0, "pt-host", "pt_ServiceEx.so", "", "after the end"), 0);
}

TEST_F(LogServerTest, TwoModulesShareTheLibraryUntilTheLastOneEnds) {
  ASSERT_EQ(init("on", 500), 1);
  ASSERT_EQ(init("ident=ignored", 500), 1);
  done();
  EXPECT_EQ(send(0.0, "h", "pt_B.so", "", "still open"), 1);
  EXPECT_EQ(Receive(), "<14>pt_B.so (h): still open");  // default facility user, no ident
  done();
  EXPECT_EQ(send(0.0, "h", "pt_B.so", "", "closed"), 0);
}

// The module's own program log in server mode, with this library as its log server: a line
// it writes reaches the system log and no file.
TEST_F(LogServerTest, TheProgramLogWritesThroughIt) {
  HostExeName = "pt-host";
  ModuleName = "pt_ServiceEx.so";
  {
    tUniLog log(LogFileNamePattern(FFolder.string() + "/", ModuleName), "ident=pt_ServiceEx",
                SARVIK_LIBRARY);
    ASSERT_TRUE(log.ServerMode());
    EXPECT_TRUE(log.WriteLineTagged("Автодозвон", "AD"));
    EXPECT_EQ(Receive(), Cp1251ToUtf8("<14>pt_ServiceEx: pt_ServiceEx.so (pt-host) [AD]: Автодозвон"));
  }
  EXPECT_FALSE(fs::exists(FFolder / "Logs"));
}

// pt-host points the module's Debug setting at this library, so the demo's log line (the
// objects the host never destroyed, at the module's end) reaches the system log.
TEST_F(LogServerTest, TheDemosLogLinesReachTheSystemLog) {
  const std::string command = std::string(PT_HOST_PROGRAM) + " demo " PT_SERVICE_MODULE " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string line = Receive();
  EXPECT_EQ(line.substr(0, line.find("): ") + 3),
            "<14>pt_ServiceEx: pt_ServiceEx.so (pt-host): ");
  EXPECT_NE(line.find(Cp1251ToUtf8("Зависших объектов")), std::string::npos) << line;
}
