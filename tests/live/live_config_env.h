// The program folder of the configuration store tests (tests/core), with the
// live-video fixtures and a quick way to put devices into g_lstDevInfo.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <string>

#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "tests/core/config_test_env.h"

class LiveConfigTest : public ConfigTest {
 protected:
  // Copies tests/live/fixtures/<fixture> to Config/<name>.
  void InstallLiveFixture(const std::string& fixture, const std::string& name) const {
    WriteBytes(ConfigFile(name), ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/live/fixtures/" + fixture));
  }

  // Copies tests/live/fixtures/patrol_info.xml to Config/PatrolInfo.xml, with
  // the devices it names in g_lstDevInfo (those not there yet): a plan read
  // forgets the devices that are not there. The camera "大门", the channel
  // "Cam-02" of an NVR at 192.168.1.20, the decoder "解码器1" (DevId "D1")
  // and the cameras "a" to "d" (DevIds "C1" to "C4").
  void InstallPatrolFixture() const {
    InstallLiveFixture("patrol_info.xml", "PatrolInfo.xml");
    const auto add = [](const char* devId, const char* name, int type, const char* ip = "", int channel = 0) {
      if (FindDevInfoByName(Gbk(name)) == nullptr) AddDevice(devId, name, type, 1, ip, channel);
    };
    add("Gate", "大门", 1);
    add("N1", "Cam-02", 4, "192.168.1.20", 2);
    add("D1", "解码器1", 2);
    add("C1", "a", 1);
    add("C2", "b", 1);
    add("C3", "c", 1);
    add("C4", "d", 1);
  }

  // Appends a device record to g_lstDevInfo.
  static DevInfo& AddDevice(const char* devId, const char* utf8Name, int devType, int online, const char* ip = "",
                            int channel = 0) {
    DevInfo& dev = g_lstDevInfo.emplace_back();
    std::strcpy(dev.DevId, devId);
    std::strcpy(dev.DevName, Gbk(utf8Name).c_str());
    std::strcpy(dev.IPAddr, ip);
    dev.DevType = devType;
    dev.nOnline = online;
    dev.CurNVRChannel = channel;
    return dev;
  }
};

// Pages and dialogs on the built templates and the English string table.
class LiveDialogTest : public LiveConfigTest {
 protected:
  void SetUp() override {
    LiveConfigTest::SetUp();
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    dlgtemplate::SetFolder(bin + "/Resources/dialogs/");
    stringtable::SetFolder(bin + "/Lang/");
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
  }
  void TearDown() override {
    FreeLanguageLibrary();
    stringtable::SetFolder("");
    dlgtemplate::SetFolder("");
    LiveConfigTest::TearDown();
  }

  // The text of the message box that `owner` shows, or "" when none is shown.
  // The message a window of `owner` shows, read and answered as the user
  // does (a message stands until its OK); empty when none shows.
  static QString ShownMessage(QWidget* owner) {
    for (CResMsgDlg* box : owner->findChildren<CResMsgDlg*>()) {
      if (!box->isVisible()) continue;
      const QString said = GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
      box->OnBnClickedOk();
      return said;
    }
    return {};
  }
};
