/*
 * The system page of the main configuration window shows the NVR's stream rates and maintenance
 * mode, and its buttons pass restore, import, export and the coderate query to the main window or
 * its link. Import and restore only start here: the main window awaits the NVR's answer and says
 * the outcome, and EnableReplace disables their buttons meanwhile. Export stores a file path on
 * the main window and asks the link for the whole configuration, which the later reply fills into
 * the file. Firmware upgrade runs in a shared upgrade session that the page attaches to by its
 * window handle at init and detaches from when destroyed; progress and failure come back as window
 * messages handled in OnMessage.
 */
#include "harlen/link/main/dlg_sys_manage_config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/config_transfer.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/upgrade_session.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"

namespace {

const QString kXmlFilter = QStringLiteral("xml Files (*.xml)");

}  // namespace

CDlgSysManageConfig::CDlgSysManageConfig(CDlgMain* main, QWidget* parent) : CRgbPage(IDD, parent), m_pMain(main) {}

// Undoes the AttachPage made in OnInitDialog, for this page's handle.
CDlgSysManageConfig::~CDlgSysManageConfig() { TheUpgradeSession().DetachPage(GetSafeHwnd()); }

BOOL CDlgSysManageConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  m_pRateList = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_LIST_CODERATE));
  m_pFirmwareEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_FIRMWARE));
  m_pMaintainCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_MAINTAIN));
  m_pProgress = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS_UPGRADE));

  // Five columns: channel, then main and sub stream twice, the first pair in kb/s and the second
  // in MB/H, as ShowStreamRates fills them.
  SetUpReportList(m_pRateList,
                  {QStringLiteral("CH"), harlenres::LoadString(IDS_MAIN_STREAM), harlenres::LoadString(IDS_SUB_STREAM),
                   harlenres::LoadString(IDS_MAIN_STREAM), harlenres::LoadString(IDS_SUB_STREAM)},
                  {40, 80, 80, 80, 80});
  if (m_pMaintainCombo != nullptr) {
    m_pMaintainCombo->clear();
    // The mode strings are taken as one contiguous range of ids, so a combo index equals the mode
    // value that SelectMaintainMode selects.
    for (UINT id = IDS_MAINT_DISABLED; id <= IDS_MAINT_ONCE; ++id) m_pMaintainCombo->addItem(harlenres::LoadString(id));
    // -1 selects nothing until a mode has been read.
    m_pMaintainCombo->setCurrentIndex(-1);
    // Shown as the NVR has it: the maintenance element is never sent back.
    m_pMaintainCombo->setEnabled(false);
  }
  // A mode not read (or nothing read yet) shows none, and says so.
  m_notRead.BindWhen(-1, {IDC_COMBO_MAINTAIN}, [] { return IsUnread(g_SystemManage, g_SystemManage.mode); });
  if (m_pProgress != nullptr) {
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
  }
  OnClicked(IDC_BTN_RESTORE, [this] { OnBnClickedRestore(); });
  OnClicked(IDC_BTN_IMPORT, [this] { OnBnClickedImport(); });
  OnClicked(IDC_BTN_EXPORT, [this] { OnBnClickedExport(); });
  OnClicked(IDC_BTN_BROWSE, [this] { OnBnClickedBrowse(); });
  OnClicked(IDC_BTN_UPGRADE, [this] { OnBnClickedUpgrade(); });
  OnClicked(IDC_BTN_UPGRADE_CANCEL, [this] { OnBnClickedUpgradeCancel(); });
  OnClicked(IDC_BTN_REFRESH_RATE, [this] { OnBnClickedRefreshRate(); });
  TheUpgradeSession().AttachPage(GetSafeHwnd());
  return TRUE;
}

LRESULT CDlgSysManageConfig::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_UPGRADE_FAILED: HarlenMessage(this, IDS_MSG_UPLOAD_FAILED); return 0;
    case WM_UPGRADE_PROGRESS:
      // wParam is the percentage, within the 0 to 100 range set at init.
      if (m_pProgress != nullptr) m_pProgress->setValue(static_cast<int>(wParam));
      return 0;
    default: return CRgbPage::OnMessage(msg, wParam, lParam);
  }
}

void CDlgSysManageConfig::ShowStreamRates(const StreamRates& rates) {
  if (m_pRateList == nullptr) return;
  m_pRateList->clear();
  // The count is clamped to the array's size, so a count of 40 against 32 entries shows 32 rows
  // rather than reading past the end.
  const uint32_t count = std::min<uint32_t>(rates.count, std::size(rates.channels));
  for (uint32_t i = 0; i < count; ++i) {
    const StreamRate& rate = rates.channels[i];
    auto* row = new QTreeWidgetItem(m_pRateList);
    // Rows number the channels from 1.
    row->setText(0, QString::number(i + 1));
    row->setText(1, QStringLiteral("%1(kb/s)").arg(rate.kbs_main));
    row->setText(2, QStringLiteral("%1(kb/s)").arg(rate.kbs_aux));
    row->setText(3, QStringLiteral("%1(MB/H)").arg(rate.mbh_main));
    row->setText(4, QStringLiteral("%1(MB/H)").arg(rate.mbh_aux));
  }
}

void CDlgSysManageConfig::SelectMaintainMode(uint32_t mode) {
  if (m_pMaintainCombo == nullptr) return;
  // A mode beyond the combo's last item clears the selection rather than showing another mode.
  m_pMaintainCombo->setCurrentIndex(mode < static_cast<uint32_t>(m_pMaintainCombo->count()) ? static_cast<int>(mode)
                                                                                            : -1);
}

void CDlgSysManageConfig::EnableReplace(bool enable) {
  EnableDlgItems(this, {IDC_BTN_RESTORE, IDC_BTN_IMPORT}, enable);
}

void CDlgSysManageConfig::SetExportPath(const std::string& path) { m_pMain->SetExportPath(path); }

// No link, or an import, a restore or a save still under way (the buttons
// are disabled then): the buttons that replace the NVR's configuration do nothing.
bool CDlgSysManageConfig::MainBusy() const {
  return m_pMain->GetLink() == nullptr || m_pMain->IsSaving() || m_pMain->IsReplacing();
}

void CDlgSysManageConfig::OnBnClickedRestore() {
  if (MainBusy() || !HarlenAskYesNo(this, IDS_MSG_RESTORE_CONFIRM, IDS_CAPTION_CONFIG)) return;
  m_pMain->RestoreDefaults();  // the main window says how it ended
}

void CDlgSysManageConfig::OnBnClickedImport() {
  if (MainBusy()) return;
  const QString path = HarlenOpenFile(this, kXmlFilter);
  if (path.isEmpty()) return;
  std::string text;
  switch (ReadImportFile(path.toStdString(), text)) {
    case ImportResult::kUnreadable: HarlenMessage(this, IDS_MSG_IMPORT_FAILED); return;
    case ImportResult::kTooLarge: HarlenMessage(this, IDS_MSG_IMPORT_TOO_LARGE); return;
    case ImportResult::kOk: break;
  }
  // A file of another model would give this NVR another's channel lists.
  const int channels = ConfigChannelCount(text);
  // Asks only when both channel counts are known (above 0) and differ; when either is unknown the
  // file is sent without asking.
  if (channels > 0 && g_nNvrChannels > 0 && channels != g_nNvrChannels &&
      !HarlenAskYesNo(this, IDS_MSG_IMPORT_OTHER_MODEL, IDS_CAPTION_CONFIG)) {
    return;
  }
  // An empty file sends nothing.
  if (!text.empty()) m_pMain->ImportConfig(text);  // the main window says how it ended
}

void CDlgSysManageConfig::OnBnClickedExport() {
  if (m_pMain->IsReplacing()) return;  // the reply it waits for is the one read again
  const QString chosen = HarlenSaveFile(this, kXmlFilter);
  CNVRMCInf* link = m_pMain->GetLink();
  if (chosen.isEmpty() || link == nullptr) return;
  SetExportPath(ExportFilePath(chosen.toStdString()));
  // The path is set before the request so its reply finds it; when the request fails, the pending
  // export is cleared again.
  if (link->GetConfig(NVR_SECTION_ALL) != 0) {
    // Nothing was asked for: no later reply may go into the file.
    m_pMain->ClearExportPending();
    HarlenMessage(this, IDS_MSG_EXPORT_FAILED);
  }
}

void CDlgSysManageConfig::OnBnClickedBrowse() {
  const QString path = HarlenOpenFile(this, QString());
  if (!path.isEmpty() && m_pFirmwareEdit != nullptr) m_pFirmwareEdit->setText(path);
}

void CDlgSysManageConfig::OnBnClickedUpgrade() {
  if (m_pFirmwareEdit == nullptr || m_pFirmwareEdit->text().isEmpty()) return;
  // Does nothing while the path is empty; the session is given the path as text.
  TheUpgradeSession().Start(m_pFirmwareEdit->text().toStdString());
}

void CDlgSysManageConfig::OnBnClickedUpgradeCancel() {
  // The bar goes back to 0 only when Cancel reports that it cancelled something.
  if (TheUpgradeSession().Cancel() && m_pProgress != nullptr) m_pProgress->setValue(0);
}

void CDlgSysManageConfig::OnBnClickedRefreshRate() {
  // Without a link the click does nothing; the answer is not awaited here.
  if (CNVRMCInf* link = m_pMain->GetLink()) link->QueryStatus(NVRMC_STATUS_CODERATE);
}
