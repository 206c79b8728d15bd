#include "maint_page_fixture.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/live_messages.h"
#include "pelk/pelk_testing.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "quick_timings.h"
#include "ui/report_list/sort_list_ctrl.h"

// Device state responses go to the reports object, with both parameters passed as LONG; every
// other message goes to the base window.
LRESULT MainWindowStandIn::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DEVSTATUSRESPONSE)
    return reports_->OnDevStatusResponse(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
  return CWnd::OnMessage(msg, wParam, lParam);
}

// The quick timings are installed before the control or any device link exists, and every
// confirmation is answered yes so no question waits on a user.
void MaintPageTest::SetUp() {
  ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
  PelkTestReset();
  saved_.swap(g_lstDevInfo);
  savedTimings_ = GimbroTimingsForNewLinks();
  GimbroTimingsForNewLinks() = QuickGimbroTimings();
  // The host takes a device off the page only while removeOffline_ is set and a page exists.
  host_.RemoveFromMaintenance = [this](const DevInfo& dev) {
    if (removeOffline_ && page_ != nullptr) page_->RemoveDevice(dev);
  };
  reports_ = std::make_unique<CDeviceStateReports>(host_, [] { return std::string("00-1A-2B-3C-4D-5E"); });
  main_ = std::make_unique<MainWindowStandIn>(reports_.get());
  ctrl_ = std::make_unique<CGimbroCtrl>();
  ctrl_->Advise(&events_);
  page_ = new CSettingMaintDlg(&parent_);
  ASSERT_TRUE(page_->Create(CSettingMaintDlg::IDD, &parent_));
  parent_.resize(1000, 720);
  page_->setGeometry(0, 0, 1000, 720);
  parent_.show();
  events_.SetMainWindow(main_->GetSafeHwnd());
  events_.SetMaintenancePage(page_->GetSafeHwnd());
  page_->SetConfirm([](CSettingMaintDlg::Question, const QString&) { return true; });
}

void MaintPageTest::TearDown() {
  // Events are unadvised before the control is released, and the fake processes are cleared before
  // the saved global list and timings are put back.
  CSettingMaintDlg::SetRestartWait(0);
  if (ctrl_) {
    ctrl_->Unadvise(&events_);
    ctrl_->Release();
  }
  devices_.clear();
  g_lstDevInfo.swap(saved_);
  GimbroTimingsForNewLinks() = savedTimings_;
}

// An ONVIF camera is a separate fake started with a password and a reboot option, and any other
// fake is sent "reboot 1" first. The record's id defaults to the name, and only an NVR starts
// online while the others start offline. Returns nullptr if the process is not ready, or if within
// 30 seconds no row appears whose fourth column is filled.
FakeDeviceProcess* MaintPageTest::AddDevice(const std::string& name, const std::string& ip, bool onvif, int devType,
                                            const std::string& id) {
  std::unique_ptr<FakeDeviceProcess> device =
      onvif ? std::make_unique<FakeOnvifCamera>(0, QStringList{"--password", "secret", "--reboot-seconds", "1"})
            : std::make_unique<FakeDeviceProcess>();
  if (!device->Ready()) return nullptr;
  if (!onvif) device->Command("reboot 1");
  DevInfo& dev = g_lstDevInfo.emplace_back();
  CopyFixedText(dev.DevId, (id.empty() ? name : id).c_str());
  CopyFixedText(dev.DevName, name.c_str());
  CopyFixedText(dev.IPAddr, ip.c_str());
  dev.DevType = devType;
  dev.nOnline = devType == kDevTypeNvr ? 1 : 0;  // an NVR comes online through its state report
  dev.pGimbroCtrl = ctrl_.get();
  dev.pGimbroEvents = &events_;
  dev.GimbroId = ctrl_->AddDevice("127.0.0.1", device->Port(), "admin", "secret");
  devices_.push_back(std::move(device));
  if (!WaitFor([&] { return ListRow(name) >= 0 && !Cell(name, 3).empty(); }, 30000)) return nullptr;
  return devices_.back().get();
}

// Returns the first record whose IP or name matches, or nullptr when none does.
DevInfo* MaintPageTest::Record(const std::string& ipOrName) {
  for (DevInfo& dev : g_lstDevInfo) {
    if (ipOrName == dev.IPAddr || ipOrName == dev.DevName) return &dev;
  }
  return nullptr;
}

// A row matches on the text of column 0 or column 1; -1 means no row matched.
int MaintPageTest::ListRow(const std::string& ipOrName) const {
  CSortListCtrl* list = page_->List();
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItemText(i, 0) == ipOrName || list->GetItemText(i, 1) == ipOrName) return i;
  }
  return -1;
}

// A missing row reads "<no row>", which is not empty, so a wait for an empty cell cannot pass on a
// row that is gone.
std::string MaintPageTest::Cell(const std::string& ip, int column) const {
  const int row = ListRow(ip);
  return row < 0 ? std::string("<no row>") : page_->List()->GetItemText(row, column);
}

bool MaintPageTest::WaitStatus(const std::string& ip, const std::string& status, int limitMs) {
  return WaitFor([&] { return Status(ip) == status; }, limitMs);
}

void MaintPageTest::Tick(const std::string& ip, bool on) { page_->List()->SetCheck(ListRow(ip), on); }

void MaintPageTest::SetText(int id, const std::string& text) {
  SetWindowTextW(page_->GetDlgItem(id), QString::fromStdString(text));
}

std::string MaintPageTest::Text(int id) const { return GetWindowTextW(page_->GetDlgItem(id)).toStdString(); }

void MaintPageTest::Click(int id) { qobject_cast<QAbstractButton*>(page_->GetDlgItem(id))->click(); }

// Reading hides the box, so each message is returned once, and later calls give an empty string
// until another message is shown.
std::string MaintPageTest::Message() {
  CResMsgDlg* box = page_->GetMsgDlg();
  if (!box->isVisible()) return std::string();
  const std::string text = qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text().toStdString();
  box->hide();
  return text;
}

// Polls Take with a short wait until it returns a record or the limit passes; on timeout the
// result is empty.
std::string MaintPageTest::Received(FakeDeviceProcess& device, const std::string& prefix, int limitMs) {
  std::string record;
  WaitFor([&] { return !(record = device.Take(prefix, 0.02)).empty(); }, limitMs);
  return record;
}

std::string MaintPageTest::TakeBody(FakeDeviceProcess& device, int code, int limitMs) {
  // The space after the code stops a longer code with the same leading digits from matching.
  const std::string record = Received(device, "AUX " + std::to_string(code) + " ", limitMs);
  if (record.empty()) return std::string();
  // "AUX <code> <status> <hex type> <hex body>"
  const size_t cut = record.rfind(' ');
  // Only the last field is decoded from hex; the status and type are dropped.
  return QByteArray::fromHex(QByteArray::fromStdString(record.substr(cut + 1))).toStdString();
}
