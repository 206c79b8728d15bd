// "VssInfo.xml" as the device page writes it, read back by the relay login's
// reader; what cannot be written is logged and leaves the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <tinyxml.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "common/file_bytes.h"
#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "settings/devices/vss_info_save.h"
#include "settings/settings_test_env.h"

namespace {

Vemo2Node Server(const char* name, const char* address, int port) {
  Vemo2Node node;
  CopyFixedText(node.DevName, name);
  CopyFixedText(node.IPAddr, address);
  CopyFixedText(node.LoginName, "admin");
  char digest[33];
  Md5UpperHex("relay", digest);
  CopyFixedText(node.Password, digest);
  node.nPort = port;
  node.nLoginHandle = 7;
  return node;
}

class VssInfoSaveTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    WriteConfig("VssInfo.xml", kVssInfoEmpty);
  }
  // The client log of the test so far.
  std::string LogOf(const std::function<void()>& run) {
    std::filesystem::create_directories(folder_.File("drives/D/Vemo-Log"));
    CloseLogFile();
    EXPECT_EQ(OpenLogFile("D:\\Vemo-Log\\clientlog.txt"), 0);
    run();
    CloseLogFile();
    return ReadFile(folder_.File("drives/D/Vemo-Log/clientlog.txt"));
  }
};

}  // namespace

TEST_F(VssInfoSaveTest, TheFileHoldsEveryServerInListOrderWithItsDigest) {
  const std::list<Vemo2Node> servers = {Server("Vemo B", "127.0.0.1", 8899), Server("Hall", "relay.example", 9000)};
  ASSERT_TRUE(SaveVssInfo(servers));
  const std::string text = ReadConfig("VssInfo.xml");
  EXPECT_NE(text.find("<Vemo2Node DevName=\"Vemo B\" IPAddr=\"127.0.0.1\" LoginName=\"admin\" "
                      "Password=\"31747CB8FCF11E5A53630B39BF82AE65\" nPort=\"8899\" />"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("relay\""), std::string::npos);  // never the typed password
  EXPECT_EQ(text.find("nLoginHandle"), std::string::npos);

  // The relay login reads what was written; a host name stays a host name.
  std::vector<VssServerEntry> read;
  ASSERT_TRUE(ReadVssInfoFile(&read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_STREQ(read[0].DevName, "Vemo B");
  EXPECT_EQ(read[0].nPort, 8899);
  EXPECT_STREQ(read[1].IPAddr, "relay.example");
  EXPECT_STREQ(read[1].Password, "31747CB8FCF11E5A53630B39BF82AE65");

  // No server left: the declaration and an empty list.
  ASSERT_TRUE(SaveVssInfo({}));
  TiXmlDocument doc;
  ASSERT_TRUE(doc.Parse(ReadConfig("VssInfo.xml").c_str()));
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_STREQ(doc.RootElement()->Value(), "VssList");
  EXPECT_EQ(doc.RootElement()->FirstChild(), nullptr);
  EXPECT_STREQ(doc.FirstChild()->ToDeclaration()->Encoding(), "gb2312");
}

TEST_F(VssInfoSaveTest, AFileThatCannotBeLoadedOrWrittenIsLoggedAndLeftAsItWas) {
  std::filesystem::remove(ConfigFile("VssInfo.xml"));
  const std::list<Vemo2Node> servers = {Server("Vemo B", "127.0.0.1", 8899)};
  bool saved = true;
  std::string log = LogOf([&] { saved = SaveVssInfo(servers); });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(std::filesystem::exists(ConfigFile("VssInfo.xml")));  // the login makes it at the next start
  EXPECT_NE(log.find("CSettingDevInfoDlg::SaveVssInfo(): cannot load"), std::string::npos) << log;

  // A write that stops half-way (the process's file-size limit) leaves the old file.
  WriteConfig("VssInfo.xml", kVssInfoEmpty);
  std::list<Vemo2Node> many;
  for (int i = 0; i < 40; ++i) many.push_back(Server(("Server " + std::to_string(i)).c_str(), "10.0.0.1", 9000 + i));
  log = LogOf([&] {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    saved = SaveVssInfo(many);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadConfig("VssInfo.xml"), kVssInfoEmpty);
  EXPECT_NE(log.find("CSettingDevInfoDlg::SaveVssInfo(): cannot write"), std::string::npos) << log;
}
