// The relay login pass over "Config\VssInfo.xml" against this process's own
// forwarding server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/held_port.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "pelk/pelk.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_server.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/windows/wnd.h"
#include "relay/login/relay_relogin.h"
#include "relay/login/vemo2_login.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "relay/relay_messages.h"

namespace {

constexpr char kDigest[] = "E10ADC3949BA59ABBE56E057F20F883E";

// The main window as the relay sees it: it checks peers (user "admin", the
// digest above) and takes the login results.
class LoginWindow : public QWidget, public CWnd {
 public:
  LoginWindow() : CWnd(this) {}
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_RELAY_CHECK_USER) {
      const bool user = std::strcmp(reinterpret_cast<const char*>(wParam), "admin") == 0;
      return user && Pelk_CheckPassword(reinterpret_cast<const PelkPasswordVerifier*>(lParam), kDigest) ? 0 : 1;
    }
    if (msg != WM_VSS_LOGIN_RESULT) return 0;
    if (lParam == 1) {
      ended = true;
    } else if (lParam == kVssLoginFailed) {
      failures.emplace_back(reinterpret_cast<Vemo2Node*>(wParam));
    } else {
      results.emplace_back(reinterpret_cast<Vemo2Node*>(wParam));
    }
    return 0;
  }
  std::vector<std::unique_ptr<Vemo2Node>> results;
  std::vector<std::unique_ptr<Vemo2Node>> failures;  // with handle 0 and the cause
  bool ended = false;
};

// The message window of a second relay instance: it takes the same user.
class CheckWindow : public QWidget, public CWnd {
 public:
  explicit CheckWindow(pelk::Engine& engine) : CWnd(this), engine_(engine) { engine.SetMsgWnd(GetSafeHwnd()); }
  ~CheckWindow() override { engine_.SetMsgWnd(nullptr); }
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_RELAY_CHECK_USER) {
      ++checks;
      const bool user = std::strcmp(reinterpret_cast<const char*>(wParam), "admin") == 0;
      return user && Pelk_CheckPassword(reinterpret_cast<const PelkPasswordVerifier*>(lParam), kDigest) ? 0 : 1;
    }
    return 0;
  }
  int checks = 0;

 private:
  pelk::Engine& engine_;
};

VssServerEntry Entry(const char* name, int port, const char* password = kDigest) {
  VssServerEntry entry;
  std::snprintf(entry.DevName, sizeof entry.DevName, "%s", name);
  std::snprintf(entry.IPAddr, sizeof entry.IPAddr, "127.0.0.1");
  std::snprintf(entry.LoginName, sizeof entry.LoginName, "admin");
  std::snprintf(entry.Password, sizeof entry.Password, "%s", password);
  entry.nPort = port;
  return entry;
}

class Vemo2LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.File("Config"));
    paths::SetProgramFolder(folder_.Path());
    Pelk_SetMsgWnd(window_.GetSafeHwnd());
    ASSERT_EQ(Pelk_StartTS("127.0.0.1", 0, 4, 4), 1);
    port_ = pelk::Engine::Default().server().Port();
  }
  void TearDown() override {
    for (const auto& node : window_.results) Pelk_LoginOut(node->nLoginHandle);
    Pelk_StopTS();
    Pelk_SetMsgWnd(nullptr);
    Pelk_Release();
    paths::SetProgramFolder("");
  }
  std::string File() const { return folder_.File("Config/VssInfo.xml"); }
  void Write(const std::string& text) const { fileapi::WriteWhole(File(), text.data(), text.size()); }
  std::string Server(const char* name, const char* address, int port, const char* password = kDigest) const {
    return std::string("<Vemo2Node DevName=\"") + name + "\" IPAddr=\"" + address +
           "\" LoginName=\"admin\" Password=\"" + password + "\" nPort=\"" + std::to_string(port) + "\" />";
  }
  void Run() {
    CVemo2Login login;
    login.SetNotifyWnd(window_.GetSafeHwnd());
    ASSERT_TRUE(login.Start());
    ASSERT_TRUE(WaitFor([&] { return window_.ended; }, 30000));
    login.Stop();
  }

  TempFolder folder_;
  LoginWindow window_;
  int port_ = 0;
};

}  // namespace

TEST_F(Vemo2LoginTest, AnEmptyListPostsOnlyTheEnd) {
  Write("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n</VssList>");
  Run();
  EXPECT_TRUE(window_.results.empty());
}

// In file order: a server that refuses the password, one named by host name,
// one whose name does not resolve, one that does not listen. The second is
// logged in to, with its address as written; each of the others is reported
// with the cause of its failure.
TEST_F(Vemo2LoginTest, EachServerIsTriedAndEachOutcomeIsReported) {
  Write("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n" +
        Server("Refuses", "127.0.0.1", port_, "00000000000000000000000000000000") + "\n" +
        Server("Named", "localhost", port_) + "\n" + Server("Nowhere", "no-such-host.invalid", port_) + "\n" +
        Server("Closed", "127.0.0.1", 1) + "\n</VssList>");
  Run();
  ASSERT_EQ(window_.results.size(), 1u);
  const Vemo2Node& node = *window_.results[0];
  EXPECT_NE(node.nLoginHandle, 0);
  EXPECT_STREQ(node.DevName, "Named");
  EXPECT_STREQ(node.IPAddr, "localhost");
  EXPECT_EQ(node.nPort, port_);
  EXPECT_STREQ(node.LoginName, "admin");
  EXPECT_STREQ(node.Password, kDigest);
  EXPECT_FALSE(node.bHasDeviceList);
  EXPECT_EQ(pelk::Engine::Default().server().LoggedInPeers(), 1u);
  std::vector<std::string> failed;
  for (const auto& failure : window_.failures) {
    EXPECT_EQ(failure->nLoginHandle, 0);
    failed.push_back(std::string(failure->DevName) + "=" + std::to_string(failure->nLoginError));
  }
  EXPECT_EQ(failed, (std::vector<std::string>{"Refuses=" + std::to_string(PELK_LOGIN_REFUSED),
                                              "Nowhere=" + std::to_string(PELK_LOGIN_UNREACHABLE),
                                              "Closed=" + std::to_string(PELK_LOGIN_UNREACHABLE)}));
}

TEST_F(Vemo2LoginTest, AFileThatCannotBeLoadedIsWrittenEmptyInOneBlock) {
  for (const char* content : {"", "<VssList><Vemo2Node"}) {
    if (*content) {
      Write(content);
    } else {
      std::filesystem::remove(File());
    }
    window_.ended = false;
    Run();
    EXPECT_TRUE(window_.results.empty());
    std::string written;
    ASSERT_TRUE(fileapi::ReadWhole(File(), written));
    ASSERT_EQ(written.size(), kVssInfoBlockSize);
    EXPECT_EQ(written.substr(0, std::strlen(kVssInfoEmpty)), kVssInfoEmpty);
    EXPECT_EQ(written.find_first_not_of('\0', std::strlen(kVssInfoEmpty)), std::string::npos);
  }
}

TEST_F(Vemo2LoginTest, MissingAttributesReadAsEmptyAndPortZero) {
  Write(
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Anything>\n<Vemo2Node DevName=\"OnlyName\" />\n"
      "<Other IPAddr=\"10.1.1.1\" nPort=\"8899\" /></Anything>");
  std::vector<VssServerEntry> servers;
  ASSERT_TRUE(ReadVssInfoFile(&servers));
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_STREQ(servers[0].DevName, "OnlyName");
  EXPECT_STREQ(servers[0].IPAddr, "");
  EXPECT_EQ(servers[0].nPort, 0);
  EXPECT_STREQ(servers[1].IPAddr, "10.1.1.1");
  EXPECT_EQ(servers[1].nPort, 8899);
  EXPECT_STREQ(servers[1].LoginName, "");
}

TEST(Vemo2LoginAddress, DottedAddressesStayAndNamesResolve) {
  EXPECT_EQ(CVemo2Login::DottedAddress("192.168.1.20"), "192.168.1.20");
  EXPECT_EQ(CVemo2Login::DottedAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(CVemo2Login::DottedAddress("no-such-host.invalid"), "");
  EXPECT_EQ(CVemo2Login::DottedAddress(""), "");
}

// A server that is down at first is logged in to by itself once it listens,
// after waits that grow; one that refuses the password, or that is no longer
// listed, is given up after one try.
TEST_F(Vemo2LoginTest, ServersThatFailedAreLoggedInToAgainByThemselves) {
  const HeldPort held;  // "Later"'s: refused until it listens there, and given to no other program meanwhile
  ASSERT_GT(held.Port(), 0);
  const int later = held.Port();
  const std::string wrong = "00000000000000000000000000000000";
  Write("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n" + Server("Later", "127.0.0.1", later) + "\n" +
        Server("Refuses", "127.0.0.1", port_, wrong.c_str()) + "\n</VssList>");
  CRelayRelogin relogin;
  relogin.SetNotifyWnd(window_.GetSafeHwnd());
  ASSERT_TRUE(relogin.Start());
  relogin.Schedule(Entry("Later", later));
  relogin.Schedule(Entry("Refuses", port_, wrong.c_str()));
  relogin.Schedule(Entry("Unlisted", port_));
  relogin.Schedule(Entry("Later", later));  // waits already: no second entry
  ASSERT_TRUE(WaitFor([&] { return relogin.Waiting() == 1; }, 30000));
  EXPECT_TRUE(relogin.IsWaiting("127.0.0.1", later));
  EXPECT_TRUE(window_.results.empty());
  EXPECT_EQ(pelk::Engine::Default().server().LoggedInPeers(), 0u);

  // Each failed try waits longer, and is said in one line at most, with its
  // wait, when the failure or the wait changed: the log's lines of "Later"
  // (by its name or its address) while it is down.
  ASSERT_EQ(OpenLogFile(folder_.File("clientlog.txt").c_str()), 0);
  const auto linesOfLater = [&] {
    FlushLog();
    std::ifstream in(folder_.File("clientlog.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.find("Later") != std::string::npos ||
          line.find("127.0.0.1:" + std::to_string(later)) != std::string::npos)
        lines.push_back(line);
    }
    return lines;
  };
  std::vector<std::string> whileDown;
  const auto waitsSaid = [&] {
    return std::count_if(whileDown.begin(), whileDown.end(),
                         [](const std::string& line) { return line.find("tried again in") != std::string::npos; });
  };
  ASSERT_TRUE(WaitFor(
      [&] {
        whileDown = linesOfLater();
        return waitsSaid() >= 2;
      },
      30000))
      << ::testing::PrintToString(whileDown);
  EXPECT_NE(whileDown.back().find("CRelayRelogin::Run(): Later (127.0.0.1 port " + std::to_string(later) +
                                  ") login failed: the connection ended (connection refused); it is tried again in"),
            std::string::npos)
      << whileDown.back();

  // "Later" comes up: the next try logs in.
  TempFolder laterFolder;
  pelk::EngineOptions options;
  options.configFolder = laterFolder.Path();
  pelk::Engine server(options);
  CheckWindow checks(server);
  ASSERT_EQ(server.server().Start("127.0.0.1", later, 4, 4), 1);
  ASSERT_TRUE(WaitFor([&] { return window_.results.size() == 1; }, 60000));
  EXPECT_STREQ(window_.results[0]->DevName, "Later");
  EXPECT_NE(window_.results[0]->nLoginHandle, 0);
  EXPECT_EQ(relogin.Waiting(), 0u);
  EXPECT_EQ(checks.checks, 1);
  Pelk_LoginOut(window_.results[0]->nLoginHandle);
  window_.results.clear();
  relogin.Stop();
  // The whole time "Later" was down: every line of it before the login.
  const std::vector<std::string> lines = linesOfLater();
  EXPECT_EQ(CloseLogFile(), 0);
  int tries = 0;
  size_t down = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t at = lines[i].find("Later logged in after ");
    if (at == std::string::npos) continue;
    tries = std::atoi(lines[i].c_str() + at + std::strlen("Later logged in after "));
    down = i;
  }
  EXPECT_GE(tries, 2) << ::testing::PrintToString(lines);
  EXPECT_GE(down, whileDown.size());
  EXPECT_LE(static_cast<int>(down), tries) << "one line at most per failed try:\n" << ::testing::PrintToString(lines);
}

// A server that presents another key than at its first login is named to the
// main window and tried again: once the user has removed its line from the
// known servers, as the message says, the next try logs in.
TEST_F(Vemo2LoginTest, AServerWhoseKeyChangedLogsInOnceItsLineIsRemoved) {
  const std::string known = "127.0.0.1:" + std::to_string(port_) + " SHA256:00:11:22\n";
  const std::string knownFile = folder_.File("Config/RelayKnownServers.txt");
  fileapi::WriteWhole(knownFile, known.data(), known.size());
  Write("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n" + Server("Moved", "127.0.0.1", port_) +
        "\n</VssList>");
  CRelayRelogin relogin;
  relogin.SetNotifyWnd(window_.GetSafeHwnd());
  ASSERT_TRUE(relogin.Start());
  relogin.Schedule(Entry("Moved", port_));
  ASSERT_TRUE(WaitFor([&] { return window_.failures.size() == 1; }, 30000));
  EXPECT_STREQ(window_.failures[0]->DevName, "Moved");
  EXPECT_EQ(window_.failures[0]->nLoginHandle, 0);
  EXPECT_EQ(window_.failures[0]->nLoginError, PELK_LOGIN_KEY_CHANGED);
  EXPECT_TRUE(relogin.IsWaiting("127.0.0.1", port_));
  EXPECT_TRUE(window_.results.empty());

  fileapi::WriteWhole(knownFile, "", 0);  // the user deletes the line
  ASSERT_TRUE(WaitFor([&] { return window_.results.size() == 1; }, 30000));
  EXPECT_STREQ(window_.results[0]->DevName, "Moved");
  EXPECT_EQ(relogin.Waiting(), 0u);
  relogin.Stop();
}
