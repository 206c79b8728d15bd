// The device page in a program folder of its own, shown, with a stand-in for
// the main window, driven by real clicks and keys.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "core/devices/former_names.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/text/fixed_text.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "platform/windows/window_text.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/devices/vss_info_save.h"
#include "settings/record/default_rec_scheme.h"
#include "settings/record/setting_record_dlg.h"
#include "settings/settings_test_env.h"
#include "streva/streva_ctrl.h"

// The main window as the page sees it: the trees it rebuilds, the controls it
// hands out, what the other windows are told when a device goes (in `calls`),
// and whether the TV wall uses a decoder.
class FakeDevicePageHost : public CDevicePageHost {
 public:
  int refreshed = 0;
  DevControls controls;
  // The file a store that names devices could not write when it followed a
  // device list written in place of one that could not be read ("": none).
  std::string unfollowed;
  BOOL decoderInUse = FALSE;
  std::vector<std::string> calls;
  void RefreshDevList() override { ++refreshed; }
  DevControls GetDevControls() override { return controls; }
  DevRemovalHost RemovalHost() override {
    DevRemovalHost host;
    host.unbindDevice = [this](const char* id) { calls.push_back(std::string("wall ") + id); };
    host.stopWatch = [this](DevInfo& dev, int flag) {
      calls.push_back("watch " + std::to_string(flag) + " " + dev.DevName);
    };
    host.removeFromMaintenance = [this](const DevInfo& dev) { calls.push_back(std::string("maint ") + dev.IPAddr); };
    host.removeMapPoint = [this](const char* name) { calls.push_back(std::string("map ") + name); };
    host.references.push_back({"calls",
                               [this](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
                                 for (const DevRecordChange& record : records) {
                                   if (record.after != nullptr)
                                     calls.push_back(std::string("follow ") + record.before.DevName + " > " +
                                                     record.after->DevName);
                                 }
                                 return std::string();
                               },
                               nullptr, [this] { return unfollowed; }});
    host.localMac = "00-1A-2B-3C-4D-5E";
    return host;
  }
  BOOL UnbindDecoder(const DevInfo& decoder, BOOL reset) override {
    calls.push_back("in use? " + std::string(decoder.DevName) + (reset ? " reset" : ""));
    return decoderInUse;
  }
  void ResetRelayPanes(const RelayDevice& device) override {
    calls.push_back(std::string("relay panes ") + device.IPAddr);
  }
};

// What the page says of a change of the devices (or their groups) whose
// "DevInfo.xml" cannot be written: it was not made.
inline const std::string kDevicesNotChanged =
    "Nothing was changed: the device list Config/DevInfo.xml cannot be written (is the disk full?), and every "
    "change of the devices is written there first.";

class DevicePageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_NE(LoadDevInfo(), 0);  // the default file: group "Default"
    ASSERT_EQ(LoadDevInfo(), 0);
    WriteConfig("VssInfo.xml", kVssInfoEmpty);
    host_.controls = DevControls{&gimbro_, &sink_, &streva_};
    page_ = std::make_unique<CSettingDevInfoDlg>();
    page_->SetHost(&host_);
    page_->SetConfirm([this](const QString& text) {
      questions_.push_back(text.toStdString());
      return answer_;
    });
    ASSERT_TRUE(page_->Create(CSettingDevInfoDlg::IDD, &parent_));
    parent_.resize(800, 600);
    page_->setGeometry(0, 0, 800, 600);
    parent_.show();
    page_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    page_.reset();  // a running add is waited for
    recordPage_.reset();
    for (DevInfo& dev : g_lstDevInfo) {
      if (dev.GimbroId > 0) gimbro_.RemoveDevice(dev.GimbroId);
    }
    g_lstDevInfo.clear();  // the records' stream objects go with them
    ClearFormerNames();    // the names renamed devices had
    QCoreApplication::processEvents();
    g_lstVssInfo.clear();
    SettingsTest::TearDown();
  }

 public:  // for the cases' fill functions too
  QWidget* Item(int id) const { return page_->GetDlgItem(id); }
  QComboBox* ComboOf(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
  QString TextOf(int id) const { return GetWindowTextW(Item(id)); }

  // Types into an edit as a person does: its text selected and typed over.
  void Type(int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Item(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  void Click(int id) { QTest::mouseClick(Item(id), Qt::LeftButton); }
  // A tick box or radio button is clicked on its box.
  void ClickBox(int id) {
    QTest::mouseClick(Item(id), Qt::LeftButton, Qt::NoModifier, QPoint(6, Item(id)->height() / 2));
  }
  // Chooses a combo box item with the keyboard, as a person does.
  void Choose(int id, int index) {
    QComboBox* combo = ComboOf(id);
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
  }
  // The message the page shows ("" when none), read and answered as the user
  // does: a message stands until its OK.
  std::string Message() {
    CResMsgDlg* box = page_->GetMsgDlg();
    if (box == nullptr || !box->isVisible()) return "";
    const std::string said = qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text().toStdString();
    box->OnBnClickedOk();
    return said;
  }
  void HideMessage() {
    if (page_->GetMsgDlg() != nullptr) page_->GetMsgDlg()->hide();
  }
  // A camera's form, typed.
  void FillCamera(const char* name, const char* address, const char* videoPort = "554", const char* ptzPort = "8091") {
    Type(CSettingDevInfoDlg::IDC_DEV_NAME, name);
    Type(CSettingDevInfoDlg::IDC_ADDRESS, address);
    Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, videoPort);
    Type(CSettingDevInfoDlg::IDC_PTZ_PORT, ptzPort);
    Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin");
    Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  }
  // Clicks Add and waits for the message it ends with.
  std::string Add() {
    HideMessage();
    Click(CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
    // A host name is looked up first, on a thread of the page's own.
    EXPECT_TRUE(WaitFor([&] { return !page_->IsBusy(); }, 30000));
    QCoreApplication::processEvents();
    return Message();
  }
  // Clicks a button and waits until what it started (a relay login, a cloud
  // request) has its outcome: the message it ends with.
  std::string ClickAndWait(int id) {
    HideMessage();
    Click(id);
    EXPECT_TRUE(WaitFor([&] { return !page_->IsBusy(); }, 90000));
    QCoreApplication::processEvents();
    return Message();
  }
  // A device of that type added on the page as a person adds it.
  void AddDevice(int type, const char* name, const char* address) {
    page_->ClearDevInfo();
    Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, type);
    FillCamera(name, address);
    ASSERT_EQ(Add(), "Add device success!") << name;
  }
  // Two relay servers logged in, "Vemo B" on port 8899 and "Vemo C" on 8900
  // (10.0.0.20), in g_lstVssInfo and in "VssInfo.xml".
  static void ListTwoRelayServers() {
    Vemo2Node server;
    server.nLoginHandle = 77;
    CopyFixedText(server.DevName, "Vemo B");
    CopyFixedText(server.IPAddr, "10.0.0.20");
    server.nPort = 8899;
    CopyFixedText(server.LoginName, "admin");
    CopyFixedText(server.Password, "0123456789ABCDEF0123456789ABCDEF");
    Vemo2Node other = server;
    other.nLoginHandle = 78;
    CopyFixedText(other.DevName, "Vemo C");
    other.nPort = 8900;
    g_lstVssInfo = {server, other};
    ASSERT_TRUE(SaveVssInfo(g_lstVssInfo));
  }
  // The record page beside this one, as the configuration manager has it,
  // with the default scheme listed and in "RecInfo.xml": a new channel joins it.
  void ShowRecordPage() {
    WriteConfig("RecInfo.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo />");
    auto* scheme = new RecSchemeInfo;
    CopyFixedText(scheme->SchemeName, DefaultSchemeName().c_str());
    g_lstRecSchemeInfo.push_back(scheme);
    ASSERT_TRUE(SaveRecInfo());
    recordPage_ = std::make_unique<CSettingRecordDlg>();
    ASSERT_TRUE(recordPage_->Create(CSettingRecordDlg::IDD, &parent_));
    page_->SetRecordPage(recordPage_.get());
  }
  // The DevNames of the default scheme's channels, separated by blanks.
  static std::string DefaultSchemeChannels() {
    std::string out;
    for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
      if (FixedTextView(scheme->SchemeName) != DefaultSchemeName()) continue;
      for (const DevInfo& dev : scheme->lstDev) out += (out.empty() ? "" : " ") + FixedText(dev.DevName);
    }
    return out;
  }
  // The items of a combo box, separated by blanks.
  std::string ComboItems(int id) const {
    std::string out;
    for (int i = 0; i < ComboOf(id)->count(); ++i) out += (i == 0 ? "" : " ") + ComboOf(id)->itemText(i).toStdString();
    return out;
  }
  // The DevNames of the device list, in list order, separated by blanks.
  static std::string Names() {
    std::string out;
    for (const DevInfo& dev : g_lstDevInfo) out += (out.empty() ? "" : " ") + FixedText(dev.DevName);
    return out;
  }
  // The record of that DevName, or null.
  static DevInfo* Named(const char* devName) {
    for (DevInfo& dev : g_lstDevInfo)
      if (FixedTextView(dev.DevName) == devName) return &dev;
    return nullptr;
  }
  // The device chosen in the tree: the form shows its record.
  void Show(const char* devName) {
    const DevInfo* dev = Named(devName);
    ASSERT_NE(dev, nullptr) << devName;
    page_->DisplayDevInfo(dev);
  }

  QWidget parent_;
  std::unique_ptr<CSettingRecordDlg> recordPage_;
  CGimbroCtrl gimbro_;
  CGimbroEvents sink_;
  CStrevaCtrl streva_;
  FakeDevicePageHost host_;
  std::unique_ptr<CSettingDevInfoDlg> page_;
  std::vector<std::string> questions_;
  bool answer_ = true;
};
