// The configuration manager's device page in a running main window, for the
// tests that add, change and remove devices there as a person does: shown as
// its button shows it, typed into, clicked, its messages read, the trees, the
// device list, the saved files and the record files looked at, and the
// recordings of a device played by time on the record query page.
#pragma once

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/text/fixed_text.h"
#include "maker/gimbro/gimbro_link.h"
#include "platform/files/file_api.h"
#include "platform/windows/window_text.h"
#include "records/playback/play_back_toll_bar.h"
#include "records/playback/time_bar_geometry.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"

class DevicePageWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(UseEnglishTexts());
    ASSERT_NE(LoadDevInfo(), 0);  // the default file, with the group "Default"
    ASSERT_EQ(LoadDevInfo(), 0);
    LoadRecInfo();  // the default file, as the program's start writes it
    const std::string vss(kVssInfoEmpty);
    fileapi::WriteWhole(folder_.File("Config/VssInfo.xml"), vss.data(), vss.size());
  }
  void TearDown() override {
    dlg_.reset();
    g_lstVssInfo.clear();
    GimbroTimingsForNewLinks() = GimbroTimings();
    MainWindowTest::TearDown();
  }

  // A camera at 127.0.0.1 with its stream at `rtspPort` and its messaging at `ptzPort`.
  static DevInfo Camera(const char* name, int rtspPort, int ptzPort, const char* password = "") {
    DevInfo camera = Dev(name, name, 1, "Default");
    CopyFixedText(camera.IPAddr, "127.0.0.1");
    camera.VideoPort = rtspPort;
    camera.PtzPort = ptzPort;
    camera.RtpOverRtsp = 1;
    CopyFixedText(camera.LoginName, "admin");
    CopyFixedText(camera.LoginPsw, password);
    return camera;
  }
  // The device page of the configuration manager, shown as its button shows it.
  CSettingDevInfoDlg* ShowDevicePage(CVistarelDlg& dlg) {
    dlg.m_pPageDlg->OnBnClickedConfig();
    dlg.ShowCfgPage(0);
    QCoreApplication::processEvents();
    return dlg.m_pCfgManagerDlg->GetDevInfoDlg();
  }
  static void Type(CSettingDevInfoDlg* page, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(page->GetDlgItem(id));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static void Click(CSettingDevInfoDlg* page, int id) {
    if (page->GetMsgDlg() != nullptr) page->GetMsgDlg()->hide();
    QTest::mouseClick(page->GetDlgItem(id), Qt::LeftButton);
  }
  static std::string PageMessage(CSettingDevInfoDlg* page) {
    CResMsgDlg* box = page->GetMsgDlg();
    return box->isVisible() ? GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)).toStdString() : "";
  }
  static QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0) == text) return *it;
    return nullptr;
  }
  std::string ConfigText(const char* name) {
    std::string text;
    fileapi::ReadWhole(folder_.File(std::string("Config/") + name), text);
    return text;
  }
  // The record of that DevName in the device list, or null.
  static DevInfo* Record(const std::string& name) {
    for (DevInfo& dev : g_lstDevInfo)
      if (FixedTextView(dev.DevName) == name) return &dev;
    return nullptr;
  }
  // The record files under "D:\Record" of the program's drives.
  std::vector<std::string> RecordFiles() const {
    std::vector<std::string> files;
    const std::string root = folder_.File("drives/D/Record");
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() == ".avi") files.push_back(entry.path().string());
    }
    return files;
  }
  // The file "<HHMMSS>.avi" of a camera's scheduled recording of a day on "D:\" (its folder made).
  std::string LocalRecordFile(const char* camera, int year, int month, int day, const char* hhmmss) const {
    const std::string folder = folder_.File("drives/D/Record/") + camera + "/Local/Schedule/" + std::to_string(year) +
                               "/" + std::to_string(month) + "/" + std::to_string(day) + "/";
    std::filesystem::create_directories(folder);
    return folder + hhmmss + ".avi";
  }
  // A click on the device's item in the main window's device list panel.
  static void ClickDevice(CVistarelDlg& dlg, const char* name) {
    QTreeWidget* tree = dlg.m_pDeviceListDlg->GetTree();
    QTreeWidgetItem* item = ItemNamed(tree, name);
    ASSERT_NE(item, nullptr) << name;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // A double click on a day row of the record query's time-line bar at a second of the day.
  static void DoubleClickDay(CPlayBackTollBar* bar, int row, int second) {
    const QPoint at(timebar::kNameWidth + second * timebar::BarWidth(bar->width()) / timebar::kDaySeconds + 1,
                    timebar::kScaleHeight + row * timebar::kRowHeight + 10);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
  // The record files whose recording never ended: a file is closed with its index ("idx1").
  std::vector<std::string> UnclosedRecordFiles() const {
    std::vector<std::string> open;
    for (const std::string& file : RecordFiles()) {
      std::string bytes;
      if (!fileapi::ReadWhole(file, bytes) || bytes.find("idx1") == std::string::npos) open.push_back(file);
    }
    return open;
  }
};
