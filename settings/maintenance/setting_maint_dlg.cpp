/*
 * The maintenance page's widget builds the device list, the three groups of buttons and the
 * storage panels, and turns clicks, device messages and timers into calls on m_ops, then redraws
 * every row through ShowRows. List items are tied to rows by a key kept in m_listKeys and stored
 * as item data, since the list can be reordered. The device chosen in the tree (m_curDev) owns the
 * caption line and the storage panels, and a format or unmount sent to it is bounded by
 * TIMER_STORAGE. OnInitDialog must run first: m_bInited, set at its end, gates Layout and the
 * device messages.
 */
#include "settings/maintenance/setting_maint_dlg.h"

#include <QCheckBox>
#include <QColor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/live_messages.h"
#include "live/streams/gimbro_events.h"
#include "platform/dialogs/question_box.h"
#include "platform/files/file_api.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "ui/report_list/sort_list_ctrl.h"

using maint::Notice;
using maint::Row;
using maint::Status;
using maint::Transfer;

namespace {

// Texts of the string table.
// clang-format off
enum : UINT {
  // kTextOffline is the notice in the message box; kTextOfflineState is the row text of
  // Status::kNotSent.
  kTextOffline = 821,
  kTextOfflineState = 326,  // "Offline"
  // From kTextListTitle on, each enumerator is one more than the one before, so this order must
  // follow the string table's order exactly.
  kTextListTitle = 2150, kTextAll, kTextInvert, kTextDeviceName, kTextIpAddress, kTextStatus, kTextVersion,
  kTextGroupUpgrade, kTextFirmware, kTextBrowse, kTextUpgrade, kTextGroupConfig, kTextConfigFile, kTextSavePath,
  kTextDownload, kTextGroupRestart, kTextReboot, kTextDefaultConfig, kTextSyncTime, kTextSdCard1, kTextSdCard2,
  kTextUsb, kTextTotal, kTextUsed, kTextFree, kTextPercent, kTextFormat, kTextUninstall, kTextUnmountMark,
  kTextBusyUpgrading, kTextBusyConfigUpload, kTextBusyDownload, kTextBusyFirmware, kTextSelectDevice,
  kTextSelectFirmware, kTextFileMissing, kTextSelectConfig, kTextSelectSavePath,
  kTextFirmwareUploading, kTextUploadFailed, kTextConfigUploading, kTextConfigUploadSuccess, kTextConfigUploadFailed,
  kTextConfigDownloading, kTextConfigDownloadSuccess, kTextConfigDownloadFailed, kTextRebooting, kTextUpgradeFailed,
  kTextAskSyncTime, kTextAskFormat, kTextAskUnmount, kTextFormatting, kTextUnmounting, kTextFormatSuccess,
  kTextFormatFailed, kTextUnmountSuccess, kTextUnmountFailed, kTextSelectedPath, kTextRefused, kTextTransferStopped,
};
// clang-format on
// The busy text of a running upgrade is also the status of a device that upgrades.
constexpr UINT kTextUpgrading = kTextBusyUpgrading;
// How the rows end that the device's own texts do not cover.
enum : UINT { kTextResetRefused = 54624, kTextRebootRefused, kTextRestartNotSeen, kTextUpgraded };

// Indexed by panel number; panel p is laid out p places from the left.
constexpr UINT kPanelTitles[maint::kStoragePanels] = {kTextSdCard1, kTextSdCard2, kTextUsb};

// Columns of the device list.
enum { kColName, kColIp, kColStatus, kColVersion };

// Layout, in pixels.
constexpr int kMargin = 10;
constexpr int kListTop = 34;
constexpr int kListHeight = 200;
constexpr int kRowHeight = 26;
constexpr int kButtonWidth = 110;
constexpr int kLabelWidth = 130;
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 150;

// Text loads the wide form for Qt widgets; TextA the narrow form for the list control and for text
// built with the device's name.
QString Text(UINT id) { return LoadStringW(id); }
std::string TextA(UINT id) { return LoadStringA(id); }

// Converts text in the program's code page, such as a DevName, into a QString.
QString Qt8(const std::string& text) { return codepage::ToQString(text.c_str()); }

// Ties a transfer to its row texts and to the timer id whose ticks ask for its progress; OnTimer
// maps the id back to the transfer.
struct TransferTexts {
  UINT running;  // shown with the per cent
  UINT finished;
  UINT failed;
  int timer;
};

TransferTexts TextsOf(Transfer t) {
  switch (t) {
    case Transfer::kFirmware:
      return {kTextFirmwareUploading, kTextUpgrading, kTextUploadFailed, CSettingMaintDlg::TIMER_UPGRADE};
    case Transfer::kConfigUpload:
      return {kTextConfigUploading, kTextConfigUploadSuccess, kTextConfigUploadFailed,
              CSettingMaintDlg::TIMER_CONFIG_UPLOAD};
    case Transfer::kConfigDownload:
      return {kTextConfigDownloading, kTextConfigDownloadSuccess, kTextConfigDownloadFailed,
              CSettingMaintDlg::TIMER_CONFIG_DOWNLOAD};
  }
  // Reached only for a value outside the three transfers; all ids are then zero.
  return {};
}

// The file of an upload, in the program's form: nothing when it is missing,
// is a folder or holds no byte.
bool UploadableFile(const std::string& path) { return !fileapi::IsDirectory(path) && fileapi::Size(path) > 0; }

}  // namespace

// m_ops is bound to the global device list, so rows find their records there each time they need
// them.
CSettingMaintDlg::CSettingMaintDlg(QWidget* parent)
    : CConfigPanel(IDD, parent, "Images\\Pagebk.jpg"), m_ops(g_lstDevInfo) {
  // The labels are drawn on the page's own colour where its picture is missing.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xE6, 0xE5, 0xE3));  // COLORREF 0xE3E5E6
  setPalette(palette);
  setAutoFillBackground(true);
  // The clock question uses a warning with Ok/Cancel, the others Yes/No; in both the default
  // button is the refusing one, so pressing Enter sends nothing.
  m_confirm = [this](Question question, const QString& text) {
    if (question == Question::kSyncTime) {
      return AskQuestion(this, QMessageBox::Warning, QStringLiteral("Vemo"), text,
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    }
    return AskQuestion(this, QMessageBox::Question, QStringLiteral("Vemo"), text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes;
  };
}

CSettingMaintDlg::~CSettingMaintDlg() = default;  // the message box goes with the widget

// Order matters: the message box exists before any notice, the list is replaced before its columns
// are added, and m_bInited is set only when every control is made, so Layout and OnMessage do
// nothing earlier.
BOOL CSettingMaintDlg::OnInitDialog() {
  CConfigPanel::OnInitDialog();
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  m_pList = ReplaceDlgItem(IDC_DEV_LIST, new CSortListCtrl(this));
  // The tick boxes are what TickedDevIds reads: operations act on ticked rows, not on the
  // selection.
  m_pList->SetCheckboxes(1);
  m_pList->SetGridLines(TRUE);
  for (UINT id : {kTextDeviceName, kTextIpAddress, kTextStatus, kTextVersion}) {
    m_pList->InsertColumn(m_pList->GetColumnCount(), TextA(id), ColumnAlign::Left, 100);
  }
  LoadCaptions();
  OnClicked(IDC_UPGRADE, [this] { OnBnClickedUpgrade(); });
  OnClicked(IDC_CONFIG_UPLOAD, [this] { OnBnClickedConfigUpload(); });
  OnClicked(IDC_CONFIG_DOWNLOAD, [this] { OnBnClickedConfigDownload(); });
  OnClicked(IDC_REBOOT, [this] { OnBnClickedReboot(); });
  OnClicked(IDC_DEFAULT_CONFIG, [this] { OnBnClickedDefaultConfig(); });
  OnClicked(IDC_SYNC_TIME, [this] { OnBnClickedSyncTime(); });
  OnClicked(IDC_CHECK_ALL, [this] { OnBnClickedAll(); });
  OnClicked(IDC_CHECK_INVERT, [this] { OnBnClickedInvert(); });
  // A cancelled dialog returns an empty path and leaves the edit box as it was.
  auto browseFile = [this](int edit, const char* filter) {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromLatin1(filter));
    if (!path.isEmpty()) SetWindowTextW(GetDlgItem(edit), path);
  };
  OnClicked(IDC_FIRMWARE_BROWSE,
            [browseFile] { browseFile(IDC_FIRMWARE_PATH, "File(*.bin) (*.bin);;All Files(*.*) (*)"); });
  OnClicked(IDC_CONFIG_BROWSE,
            [browseFile] { browseFile(IDC_CONFIG_PATH, "File(*.xml) (*.xml);;All Files(*.*) (*)"); });
  OnClicked(IDC_SAVE_BROWSE, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, Text(kTextSelectedPath), QString());
    if (!folder.isEmpty()) SetWindowTextW(GetDlgItem(IDC_SAVE_PATH), folder);
  });
  // A panel's controls sit at IDC_PANEL_BASE + p * kPanelStep plus an offset; p is captured by
  // value so each button knows its own panel.
  for (int p = 0; p < maint::kStoragePanels; ++p) {
    OnClicked(IDC_PANEL_BASE + p * kPanelStep + kPanelFormat, [this, p] { OnBnClickedFormat(p); });
    OnClicked(IDC_PANEL_BASE + p * kPanelStep + kPanelUnmount, [this, p] { OnBnClickedUnmount(p); });
  }
  // The storage buttons stay off until a storage list of the current device enables them panel by
  // panel.
  ResetPanels();
  EnableStorageButtons(false);
  m_bInited = TRUE;
  Layout();
  return TRUE;
}

void CSettingMaintDlg::LoadCaptions() {
  const std::pair<int, UINT> captions[] = {
      {IDC_LIST_TITLE, kTextListTitle},
      {IDC_CHECK_ALL, kTextAll},
      {IDC_CHECK_INVERT, kTextInvert},
      {IDC_GROUP_UPGRADE, kTextGroupUpgrade},
      {IDC_FIRMWARE_LABEL, kTextFirmware},
      {IDC_FIRMWARE_BROWSE, kTextBrowse},
      {IDC_UPGRADE, kTextUpgrade},
      {IDC_GROUP_CONFIG, kTextGroupConfig},
      {IDC_CONFIG_LABEL, kTextConfigFile},
      {IDC_CONFIG_BROWSE, kTextBrowse},
      {IDC_CONFIG_UPLOAD, kTextUpgrade},
      {IDC_SAVE_LABEL, kTextSavePath},
      {IDC_SAVE_BROWSE, kTextBrowse},
      {IDC_CONFIG_DOWNLOAD, kTextDownload},
      {IDC_GROUP_RESTART, kTextGroupRestart},
      {IDC_REBOOT, kTextReboot},
      {IDC_DEFAULT_CONFIG, kTextDefaultConfig},
      {IDC_SYNC_TIME, kTextSyncTime},
  };
  for (const auto& [id, text] : captions) SetWindowTextW(GetDlgItem(id), Text(text));
  for (int p = 0; p < maint::kStoragePanels; ++p) {
    const int base = IDC_PANEL_BASE + p * kPanelStep;
    SetWindowTextW(GetDlgItem(base), Text(kPanelTitles[p]));
    SetWindowTextW(GetDlgItem(base + kPanelFormat), Text(kTextFormat));
    SetWindowTextW(GetDlgItem(base + kPanelUnmount), Text(kTextUninstall));
  }
  // Kept for EmptyPanel and ViewOfDisk, which build the four label lines of a panel from them.
  m_panelCaptions = {TextA(kTextTotal), TextA(kTextUsed), TextA(kTextFree), TextA(kTextPercent),
                     TextA(kTextUnmountMark)};
}

void CSettingMaintDlg::resizeEvent(QResizeEvent* event) {
  CConfigPanel::resizeEvent(event);
  Layout();
}

// Controls are placed top to bottom with y accumulating; the width is never taken below 3 * 200 +
// 4 * 10 = 640, so a narrow page scrolls or clips instead of squeezing the panels.
void CSettingMaintDlg::Layout() {
  if (!m_bInited) return;
  const int w = std::max(width(), 3 * kPanelWidth + 4 * kMargin);
  auto place = [this](int id, int x, int y, int cx, int cy) {
    if (QWidget* control = GetDlgItem(id)) control->setGeometry(x, y, cx, cy);
  };
  // The list with its title and the two tick boxes.
  place(IDC_LIST_TITLE, kMargin, 8, w - 2 * kMargin - 2 * kButtonWidth, 22);
  place(IDC_CHECK_ALL, w - kMargin - 2 * kButtonWidth, 8, kButtonWidth, 22);
  place(IDC_CHECK_INVERT, w - kMargin - kButtonWidth, 8, kButtonWidth, 22);
  place(IDC_DEV_LIST, kMargin, kListTop, w - 2 * kMargin, kListHeight);
  const int listWidth = w - 2 * kMargin;
  // Runs only once the four columns exist; with w = 1000 the list is 980 wide, each column 245 and
  // the version column 395.
  if (m_pList != nullptr && m_pList->GetColumnCount() == 4) {
    for (int c = 0; c < 4; ++c) m_pList->setColumnWidth(c, listWidth / 4 + (c == kColVersion ? 150 : 0));
  }
  // The three groups of buttons, one under the other.
  const int groupWidth = w - 2 * kMargin;
  const int editLeft = kMargin + 10 + kLabelWidth;
  // With w = 1000: groupWidth 980, editWidth 980 - 130 - 220 - 40 = 590; never below 80 pixels.
  const int editWidth = std::max(80, groupWidth - kLabelWidth - 2 * kButtonWidth - 40);
  const int browseLeft = editLeft + editWidth + 5;
  const int actionLeft = browseLeft + kButtonWidth + 5;
  int y = kListTop + kListHeight + 8;
  place(IDC_GROUP_UPGRADE, kMargin, y, groupWidth, 22 + kRowHeight + 8);
  place(IDC_FIRMWARE_LABEL, kMargin + 10, y + 24, kLabelWidth - 5, 22);
  place(IDC_FIRMWARE_PATH, editLeft, y + 24, editWidth, 22);
  place(IDC_FIRMWARE_BROWSE, browseLeft, y + 22, kButtonWidth, kRowHeight);
  place(IDC_UPGRADE, actionLeft, y + 22, kButtonWidth, kRowHeight);
  y += 22 + kRowHeight + 16;
  place(IDC_GROUP_CONFIG, kMargin, y, groupWidth, 22 + 2 * kRowHeight + 14);
  place(IDC_CONFIG_LABEL, kMargin + 10, y + 24, kLabelWidth - 5, 22);
  place(IDC_CONFIG_PATH, editLeft, y + 24, editWidth, 22);
  place(IDC_CONFIG_BROWSE, browseLeft, y + 22, kButtonWidth, kRowHeight);
  place(IDC_CONFIG_UPLOAD, actionLeft, y + 22, kButtonWidth, kRowHeight);
  place(IDC_SAVE_LABEL, kMargin + 10, y + 24 + kRowHeight + 4, kLabelWidth - 5, 22);
  place(IDC_SAVE_PATH, editLeft, y + 24 + kRowHeight + 4, editWidth, 22);
  place(IDC_SAVE_BROWSE, browseLeft, y + 22 + kRowHeight + 4, kButtonWidth, kRowHeight);
  place(IDC_CONFIG_DOWNLOAD, actionLeft, y + 22 + kRowHeight + 4, kButtonWidth, kRowHeight);
  y += 22 + 2 * kRowHeight + 22;
  place(IDC_GROUP_RESTART, kMargin, y, groupWidth, 22 + kRowHeight + 8);
  const int commandWidth = 160;
  place(IDC_REBOOT, kMargin + 10, y + 22, commandWidth, kRowHeight);
  place(IDC_DEFAULT_CONFIG, kMargin + 20 + commandWidth, y + 22, commandWidth, kRowHeight);
  place(IDC_SYNC_TIME, kMargin + 30 + 2 * commandWidth, y + 22, commandWidth, kRowHeight);
  y += 22 + kRowHeight + 16;
  // The caption line and the storage panels side by side.
  place(IDC_CAPTION, kMargin, y, groupWidth, 22);
  y += 26;
  // At least 200 pixels each; wider when the page is, so that the sizes of
  // large disks fit.
  const int panelWidth = std::max(kPanelWidth, (w - (maint::kStoragePanels + 1) * kMargin) / maint::kStoragePanels);
  for (int p = 0; p < maint::kStoragePanels; ++p) {
    const int base = IDC_PANEL_BASE + p * kPanelStep;
    const int x = kMargin + p * (panelWidth + kMargin);
    place(base, x, y, panelWidth, kPanelHeight);
    // Four label lines per panel, 22 pixels apart, under the panel's title.
    for (int l = 0; l < 4; ++l) place(base + kPanelLabel + l, x + 8, y + 22 + l * 22, panelWidth - 16, 20);
    // The two buttons share the panel's width less 24 pixels of margins and gap, side by side at
    // its bottom.
    place(base + kPanelFormat, x + 8, y + kPanelHeight - kRowHeight - 8, (panelWidth - 24) / 2, kRowHeight);
    place(base + kPanelUnmount, x + 16 + (panelWidth - 24) / 2, y + kPanelHeight - kRowHeight - 8,
          (panelWidth - 24) / 2, kRowHeight);
  }
}

// ---- messages and questions

void CSettingMaintDlg::ShowMsg(UINT id) {
  if (m_pMsgDlg != nullptr) m_pMsgDlg->ShowMsg(Text(id).toStdWString(), 2);
}

// The table text is a printf format taking one string argument; snprintf cuts the result to 1023
// bytes and always ends it.
void CSettingMaintDlg::ShowMsgWith(UINT id, const char* argument) {
  if (m_pMsgDlg == nullptr) return;
  char text[1024];
  std::snprintf(text, sizeof text, TextA(id).c_str(), argument);
  m_pMsgDlg->ShowMsg(Qt8(text).toStdWString(), 2);
}

// Each notice has one text; kNone shows no box at all.
void CSettingMaintDlg::Say(maint::Notice notice) {
  switch (notice) {
    case Notice::kNone: return;
    case Notice::kSelectDevice: ShowMsg(kTextSelectDevice); return;
    case Notice::kOffline: ShowMsg(kTextOffline); return;
    case Notice::kFileMissing: ShowMsg(kTextFileMissing); return;
    case Notice::kBusyUpgrading: ShowMsg(kTextBusyUpgrading); return;
    case Notice::kBusyFirmware: ShowMsg(kTextBusyFirmware); return;
    case Notice::kBusyConfigUpload: ShowMsg(kTextBusyConfigUpload); return;
    case Notice::kBusyDownload: ShowMsg(kTextBusyDownload); return;
  }
}

// Without a confirmer nothing is asked and the answer is no, so the operation does not run.
bool CSettingMaintDlg::Ask(Question question, UINT textId) { return m_confirm && m_confirm(question, Text(textId)); }

// ---- rows

int CSettingMaintDlg::ListIndexOf(const std::string& devId) const {
  if (m_pList == nullptr) return -1;
  const auto key = m_listKeys.find(devId);
  if (key == m_listKeys.end()) return -1;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    if (m_pList->GetItemData(i) == key->second) return i;
  }
  return -1;
}

// A running transfer reads "<text>..." until the first per cent arrives, then "<text>(42%)".
QString CSettingMaintDlg::StatusText(const Row& row) const {
  switch (row.status) {
    case Status::kNone: return QString();
    case Status::kFirmwareUploading:
    case Status::kConfigUploading:
    case Status::kConfigDownloading: {
      // The running status tells which transfer it is, and so which running text to show.
      const Transfer t = row.status == Status::kFirmwareUploading ? Transfer::kFirmware
                         : row.status == Status::kConfigUploading ? Transfer::kConfigUpload
                                                                  : Transfer::kConfigDownload;
      const QString running = Text(TextsOf(t).running);
      return row.percent < 0 ? running + QStringLiteral("...")
                             : QStringLiteral("%1(%2%)").arg(running).arg(row.percent);
    }
    case Status::kUpgrading: return Text(kTextUpgrading);
    case Status::kUploadFailed: return Text(kTextUploadFailed);
    case Status::kUpgradeFailed: return Text(kTextUpgradeFailed);
    case Status::kConfigUploadSuccess: return Text(kTextConfigUploadSuccess);
    case Status::kConfigUploadFailed: return Text(kTextConfigUploadFailed);
    case Status::kConfigDownloadSuccess: return Text(kTextConfigDownloadSuccess);
    case Status::kConfigDownloadFailed: return Text(kTextConfigDownloadFailed);
    case Status::kRebooting: return Text(kTextRebooting);
    case Status::kRefused: return Text(kTextRefused);
    case Status::kResetRefused: return Text(kTextResetRefused);
    case Status::kRebootRefused: return Text(kTextRebootRefused);
    case Status::kRestartNotSeen: return Text(kTextRestartNotSeen);
    case Status::kUpgraded: return Text(kTextUpgraded);
    case Status::kNotSent: return Text(kTextOfflineState);
  }
  return QString();
}

// Inserted after every name that compares less or equal ignoring case, so equal names keep their
// arrival order: names "a" and "C" with a new "b" put it at position 1. Each insert takes a fresh
// key, so a row that comes back never reuses an old one.
void CSettingMaintDlg::InsertListRow(const Row& row, const DevInfo& dev) {
  // Listed by the device's name, in the order of the names.
  const QString name = codepage::ToQString(dev.DevName);
  int at = 0;
  while (at < m_pList->GetItemCount() &&
         codepage::ToQString(m_pList->GetItemText(at, kColName)).compare(name, Qt::CaseInsensitive) <= 0) {
    ++at;
  }
  m_pList->InsertItem(at, dev.DevName);
  m_pList->SetItemText(at, kColIp, row.ip);
  m_listKeys[row.devId] = m_nextListKey;
  m_pList->SetItemData(at, m_nextListKey++);
}

// A row without a list item is skipped; its state stays in m_ops.
void CSettingMaintDlg::ShowRow(const Row& row) {
  const int index = ListIndexOf(row.devId);
  if (index < 0) return;
  m_pList->SetItemText(index, kColStatus, codepage::FromQString(StatusText(row)));
  m_pList->SetItemText(index, kColVersion, row.version);
}

// The restart timer is started only when a wait begins and killed when none is left;
// m_bRestartTimer keeps a redraw during a wait from setting it again. Its period is at most one
// second, or the wait itself when that is shorter.
void CSettingMaintDlg::ShowRows() {
  for (const Row& row : m_ops.Rows()) ShowRow(row);
  if (!m_ops.AwaitsRestarts()) {
    KillTimer(TIMER_RESTART);
  } else if (!m_bRestartTimer) {
    SetTimer(TIMER_RESTART, static_cast<UINT>(std::min(1000, maint::Operations::RestartWaitMs())));
  }
  m_bRestartTimer = m_ops.AwaitsRestarts();
}

// DevIds come in the list's shown order; each item's key is looked up back in m_listKeys by a full
// search.
std::vector<std::string> CSettingMaintDlg::TickedDevIds() const {
  std::vector<std::string> ids;
  if (m_pList == nullptr) return ids;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    if (!m_pList->GetCheck(i)) continue;
    const DWORD key = m_pList->GetItemData(i);
    for (const auto& [devId, itemKey] : m_listKeys) {
      if (itemKey == key) ids.push_back(devId);
    }
  }
  return ids;
}

// ---- devices

DevInfo* CSettingMaintDlg::CurrentRecord() const {
  if (!m_bHasCurDev) return nullptr;
  return FindDevInfo(m_curDev.DevName, m_curDev.DevId);
}

// Both the DevId and the DevName must match the current device.
bool CSettingMaintDlg::IsCurrent(const DevInfo* dev) const {
  return dev != nullptr && m_bHasCurDev && std::strcmp(dev->DevId, m_curDev.DevId) == 0 &&
         std::strcmp(dev->DevName, m_curDev.DevName) == 0;
}

// ---- the device tree's choice

void CSettingMaintDlg::DisplayDevInfo(const DevInfo* dev) {
  if (dev == nullptr) return;
  if (!dev->nOnline) {
    ShowMsg(kTextOffline);
    return;
  }
  WriteLog(6, "CSettingMaintDlg::DisplayDevInfo(): get system version, DevName=%s", dev->DevName);
  if (!maint::Operations::Send(*dev, maint::CMD_SYSTEM_VERSION_GET)) {
    ShowMsg(kTextOffline);
    return;
  }
  m_bHasCurDev = true;
  m_curDev = *dev;
  // While a format or unmount runs, its caption and panels are left alone and no storage question
  // is sent for the new device.
  if (m_ops.Busy().format || m_ops.Busy().unmount) return;
  maint::Operations::Send(*dev, maint::CMD_STORAGE_DEVICE_INFO);
  RestoreCaption();
  ResetPanels();
  // The panels are cleared and disabled until the new device's storage list answers.
  EnableStorageButtons(false);
}

// ReleaseStorage with the record's GimbroId ends only an operation sent to that registration; the
// storage timer is killed only when neither kind still runs.
void CSettingMaintDlg::RemoveDevice(const DevInfo& dev) {
  // A record that is no longer listed was deleted or changed: when it was the
  // current device, its storage panels go with it and a format or unmount
  // waiting for it is released.
  const bool gone = FindDevInfo(dev.DevName, dev.DevId) == nullptr;
  if (gone && IsCurrent(&dev)) {
    if (m_ops.Busy().format || m_ops.Busy().unmount) {
      m_ops.ReleaseStorage(dev.GimbroId);
      if (!m_ops.Busy().format && !m_ops.Busy().unmount) KillTimer(TIMER_STORAGE);
    }
    m_bHasCurDev = false;
    m_curDev = DevInfo();
    SetCaption(std::string());
    ResetPanels();
    EnableStorageButtons(false);
  }
  const maint::Operations::Removal removal = m_ops.Remove(dev);
  if (!removal.hadRow) return;
  // Copied first: the key is erased by DevId after the item goes.
  const std::string devId = dev.DevId;
  const int index = ListIndexOf(devId);
  if (index >= 0) m_pList->DeleteItem(index);
  m_listKeys.erase(devId);
  ShowRows();
  if (removal.transferStopped) {
    WriteLog(3, "CSettingMaintDlg::RemoveDevice(): the file transfer of DevName=%s stopped", dev.DevName);
    // The notice text takes the DevId as its one argument.
    ShowMsgWith(kTextTransferStopped, dev.DevId);
  }
}

// ---- tick boxes

void CSettingMaintDlg::OnBnClickedAll() {
  auto* all = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_ALL));
  auto* invert = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_INVERT));
  if (all == nullptr || m_pList == nullptr) return;
  if (invert != nullptr) invert->setChecked(false);
  for (int i = 0; i < m_pList->GetItemCount(); ++i) m_pList->SetCheck(i, all->isChecked());
}

// Only ticking Invert flips the rows; unticking it does nothing.
void CSettingMaintDlg::OnBnClickedInvert() {
  auto* all = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_ALL));
  auto* invert = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_INVERT));
  if (invert == nullptr || m_pList == nullptr || !invert->isChecked()) return;
  if (all != nullptr) all->setChecked(false);
  for (int i = 0; i < m_pList->GetItemCount(); ++i) m_pList->SetCheck(i, !m_pList->GetCheck(i));
}

// ---- transfers

void CSettingMaintDlg::StopProgressTimers() {
  KillTimer(TIMER_UPGRADE);
  KillTimer(TIMER_CONFIG_UPLOAD);
  KillTimer(TIMER_CONFIG_DOWNLOAD);
}

void CSettingMaintDlg::OnBnClickedUpgrade() {
  StartUpload(Transfer::kFirmware, codepage::FromQString(GetWindowTextW(GetDlgItem(IDC_FIRMWARE_PATH)).trimmed()),
              kTextSelectFirmware);
}

void CSettingMaintDlg::OnBnClickedConfigUpload() {
  StartUpload(Transfer::kConfigUpload, codepage::FromQString(GetWindowTextW(GetDlgItem(IDC_CONFIG_PATH)).trimmed()),
              kTextSelectConfig);
}

// The empty path is reported before the busy check, and the timers are stopped only when the
// transfer may go ahead.
bool CSettingMaintDlg::MayStartTransfer(bool pathGiven, UINT emptyPathText) {
  if (!pathGiven) {
    ShowMsg(emptyPathText);
    return false;
  }
  if (const Notice busy = m_ops.TransferBusy(); busy != Notice::kNone) {
    Say(busy);
    return false;
  }
  StopProgressTimers();
  return true;
}

// The file check is made here and handed on as fileOk; the progress timer starts only when at
// least one row started, and the notice comes after the rows are redrawn.
void CSettingMaintDlg::StartUpload(Transfer transfer, const std::string& path, UINT emptyPathText) {
  if (!MayStartTransfer(!path.empty(), emptyPathText)) return;
  const maint::Outcome outcome = m_ops.StartUpload(transfer, TickedDevIds(), path, UploadableFile(path));
  ShowRows();
  if (outcome.started) SetTimer(TextsOf(transfer).timer, kProgressMs);
  Say(outcome.notice);
}

void CSettingMaintDlg::OnBnClickedConfigDownload() {
  const QString folder = GetWindowTextW(GetDlgItem(IDC_SAVE_PATH)).trimmed();
  if (!MayStartTransfer(!folder.isEmpty(), kTextSelectSavePath)) return;
  // The folder is passed in the program's code page; each file is named after its device.
  const maint::Outcome outcome = m_ops.StartDownload(TickedDevIds(), codepage::FromQString(folder));
  ShowRows();
  if (outcome.started) SetTimer(TIMER_CONFIG_DOWNLOAD, kProgressMs);
  Say(outcome.notice);
}

// ---- commands

void CSettingMaintDlg::OnBnClickedReboot() {
  const maint::Outcome outcome = m_ops.RunCommand(maint::CMD_SYSTEM_REBOOT, TickedDevIds());
  ShowRows();
  Say(outcome.notice);
}

void CSettingMaintDlg::OnBnClickedDefaultConfig() {
  const maint::Outcome outcome = m_ops.RunCommand(maint::CMD_CONFIG_RESTORE, TickedDevIds());
  ShowRows();
  Say(outcome.notice);
}

// The clock body is built from the time at the moment the question was answered; when m_closing
// reports true after the question, nothing is sent.
void CSettingMaintDlg::OnBnClickedSyncTime() {
  if (!Ask(Question::kSyncTime, kTextAskSyncTime)) return;
  if (m_closing && m_closing()) return;
  const maint::Outcome outcome = m_ops.SetClock(TickedDevIds(), maint::TimeBody(maint::ClockAt(std::time(nullptr))));
  ShowRows();
  Say(outcome.notice);
}

// ---- storage

void CSettingMaintDlg::SetCaption(const std::string& text) { SetWindowTextW(GetDlgItem(IDC_CAPTION), Qt8(text)); }

// Without a current device the caption is left as it is.
void CSettingMaintDlg::RestoreCaption() {
  if (!m_bHasCurDev) return;
  SetCaption(TextA(kTextDeviceName) + ":" + m_curDev.DevName);
}

// Sent only while the current record still exists in the device list.
void CSettingMaintDlg::AskStorage() {
  if (const DevInfo* dev = CurrentRecord()) maint::Operations::Send(*dev, maint::CMD_STORAGE_DEVICE_INFO);
}

// Every panel gets the empty labels; whether its buttons are enabled is left to the caller.
void CSettingMaintDlg::ResetPanels() {
  const maint::PanelView empty = maint::EmptyPanel(m_panelCaptions);
  for (int p = 0; p < maint::kStoragePanels; ++p) {
    for (int l = 0; l < 4; ++l)
      SetWindowTextW(GetDlgItem(IDC_PANEL_BASE + p * kPanelStep + kPanelLabel + l), Qt8(empty.labels[l]));
  }
}

void CSettingMaintDlg::EnableStorageButtons(bool on) {
  for (int p = 0; p < maint::kStoragePanels; ++p) {
    for (int b : {kPanelFormat, kPanelUnmount}) {
      if (QWidget* button = GetDlgItem(IDC_PANEL_BASE + p * kPanelStep + b)) button->setEnabled(on);
    }
  }
}

// Only the first kStoragePanels disks are shown; a panel beyond the number of disks keeps its
// earlier labels and buttons. Every panel is repainted.
void CSettingMaintDlg::ShowPanels(const std::vector<maint::Disk>& disks) {
  const size_t shown = std::min<size_t>(disks.size(), maint::kStoragePanels);
  for (size_t p = 0; p < shown; ++p) {
    const maint::PanelView view = maint::ViewOfDisk(disks[p], m_panelCaptions);
    const int base = IDC_PANEL_BASE + static_cast<int>(p) * kPanelStep;
    for (int l = 0; l < 4; ++l) SetWindowTextW(GetDlgItem(base + kPanelLabel + l), Qt8(view.labels[l]));
    GetDlgItem(base + kPanelFormat)->setEnabled(view.formatEnabled);
    GetDlgItem(base + kPanelUnmount)->setEnabled(view.unmountEnabled);
  }
  for (int p = 0; p < maint::kStoragePanels; ++p) GetDlgItem(IDC_PANEL_BASE + p * kPanelStep)->update();
}

void CSettingMaintDlg::OnBnClickedFormat(int panel) { StartStorageCommand(panel, true); }

void CSettingMaintDlg::OnBnClickedUnmount(int panel) { StartStorageCommand(panel, false); }

// The record is looked up after the question, because it can go while the box is open. Once sent,
// the caption shows the operation, the buttons are disabled, and TIMER_STORAGE bounds the wait;
// when it fires first, OnTimer releases the operation.
void CSettingMaintDlg::StartStorageCommand(int panel, bool format) {
  if (!m_bHasCurDev || maint::StorageName(panel) == nullptr) return;
  if (!Ask(format ? Question::kFormat : Question::kUnmount, format ? kTextAskFormat : kTextAskUnmount)) return;
  const DevInfo* dev = CurrentRecord();
  if (dev == nullptr) return;
  if (!m_ops.StartStorage(*dev, panel, format)) {
    ShowMsg(kTextOffline);
    return;
  }
  SetCaption(TextA(kTextDeviceName) + ":" + m_curDev.DevName + "   " +
             TextA(format ? kTextFormatting : kTextUnmounting));
  EnableStorageButtons(false);
  SetTimer(TIMER_STORAGE, kStorageTimeoutMs);
}

// An answer that does not end the running operation is ignored; result 0 means success, and the
// panels are asked for again to show the new state.
void CSettingMaintDlg::OnStorageAnswer(bool format, LONG result, LONG gimbroId) {
  if (!m_ops.TakeStorageAnswer(format, gimbroId)) return;
  AskStorage();
  RestoreCaption();
  if (format) {
    ShowMsg(result == 0 ? kTextFormatSuccess : kTextFormatFailed);
  } else {
    ShowMsg(result == 0 ? kTextUnmountSuccess : kTextUnmountFailed);
  }
  if (!m_ops.Busy().format && !m_ops.Busy().unmount) KillTimer(TIMER_STORAGE);
}

// DeviceOfId gives the first record of the registration; only when that record is the current
// device are the panels touched.
void CSettingMaintDlg::OnStorageList(LONG gimbroId, LONG result, const std::string& text) {
  // The panels show the current device's disks only.
  if (!IsCurrent(m_ops.DeviceOfId(gimbroId))) return;
  if (result != 0) {
    // The device does not list its disks (a camera spoken to in ONVIF has
    // none to show): said on the caption line of the device it answered for.
    WriteLog(3, "CSettingMaintDlg: storage list refused, GimbroId=%ld, result=%ld", static_cast<long>(gimbroId),
             static_cast<long>(result));
    // While a format or unmount runs, its caption stays and the refusal is only logged.
    if (!m_ops.Busy().format && !m_ops.Busy().unmount) {
      SetCaption(TextA(kTextDeviceName) + ":" + m_curDev.DevName + "   " + TextA(kTextRefused));
    }
    return;
  }
  const auto disks = maint::ParseStorage(text);
  if (!disks) {
    WriteLog(3, "CSettingMaintDlg::OnMaintResponse(): Parse remote rec file failed.");
    return;
  }
  ShowPanels(*disks);
}

// ---- answers

void CSettingMaintDlg::OnVersion(LONG gimbroId, const std::string& text) {
  bool made = false;
  const Row* row = m_ops.TakeVersion(gimbroId, text, &made);
  if (row == nullptr) return;
  if (made) InsertListRow(*row, *m_ops.OnlineDeviceOfId(gimbroId));
  ShowRows();
}

// For a version or storage reply lParam points to a MaintResponse; for the other maintenance codes
// it carries the GimbroId. Any other code still redraws the rows.
LRESULT CSettingMaintDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MAINT_RESPONSE:
      if (!m_bInited) return 0;
      if (wParam == maint::CMD_SYSTEM_VERSION_GET || wParam == maint::CMD_STORAGE_DEVICE_INFO) {
        const auto* reply = reinterpret_cast<const MaintResponse*>(lParam);
        if (reply == nullptr) return 0;
        if (wParam == maint::CMD_SYSTEM_VERSION_GET) {
          OnVersion(reply->gimbroId, reply->text);
        } else {
          OnStorageList(reply->gimbroId, maint::SplitReply(reply->response).result, reply->text);
        }
        return 0;
      }
      if (wParam == maint::CMD_CONFIG_RESTORE) {
        m_ops.TakeRestoreAnswer(static_cast<LONG>(lParam));
      } else if (wParam == kMaintRebootFailed) {
        m_ops.TakeUpgradeResult(static_cast<LONG>(lParam), false);
      } else if (wParam == kMaintRebootOk) {
        m_ops.TakeUpgradeResult(static_cast<LONG>(lParam), true);
      } else if (wParam == kMaintRestoreRefused) {
        m_ops.TakeRefusal(static_cast<LONG>(lParam), Status::kResetRefused);
      } else if (wParam == kMaintRestartRefused) {
        m_ops.TakeRefusal(static_cast<LONG>(lParam), Status::kRebootRefused);
      }
      ShowRows();
      return 0;
    // The result is in wParam (0 success) and the answering registration in lParam.
    case WM_STORAGE_FORMAT_RESPONSE:
      if (m_bInited) OnStorageAnswer(true, static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      return 0;
    case WM_STORAGE_UNMOUNT_RESPONSE:
      if (m_bInited) OnStorageAnswer(false, static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      return 0;
    // wParam is the registration and lParam the failure code, 15 for an upload, 17 for a download.
    case WM_FILE_TRANSFER_EVENT:
      if (!m_bInited) return 0;
      m_ops.TakeTransferFailure(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      ShowRows();
      return 0;
    default: return CConfigPanel::OnMessage(msg, wParam, lParam);
  }
}

void CSettingMaintDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_UPGRADE:
    case TIMER_CONFIG_UPLOAD:
    case TIMER_CONFIG_DOWNLOAD:
      // Each progress timer maps back to its own transfer, so only the rows of that transfer are
      // asked.
      m_ops.ProgressTick(id == TIMER_UPGRADE         ? Transfer::kFirmware
                         : id == TIMER_CONFIG_UPLOAD ? Transfer::kConfigUpload
                                                     : Transfer::kConfigDownload);
      ShowRows();
      break;
    case TIMER_RESTART:
      m_ops.RestartTick();
      ShowRows();
      break;
    // The storage timer fires once: it is killed first, then whichever format or unmount runs is
    // released, and the current device's panels and caption are asked for and restored.
    case TIMER_STORAGE:
      KillTimer(TIMER_STORAGE);
      m_ops.ReleaseStorage();
      AskStorage();
      RestoreCaption();
      break;
    default: CConfigPanel::OnTimer(id); break;
  }
}
