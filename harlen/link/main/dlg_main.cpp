#include "harlen/link/main/dlg_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/controls/own_windows.h"
#include "harlen/link/controls/tab_ctrl_ex.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/config_transfer.h"
#include "harlen/link/main/nvr_reply_relay.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/main/upgrade_session.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/nvr_ctrl_loader.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/pages/common/page_text.h"

namespace {

constexpr size_t kHostWidth = 260;

int g_configWaitMs = NVRMC_CONNECT_WAIT_MS;
int g_acksWaitMs = NVRMC_SEND_STALL_MS;

}  // namespace

void CDlgMain::SetReplyWaits(int configMs, int acksMs) {
  g_configWaitMs = configMs > 0 ? configMs : NVRMC_CONNECT_WAIT_MS;
  g_acksWaitMs = acksMs > 0 ? acksMs : NVRMC_SEND_STALL_MS;
}

CDlgMain::CDlgMain() : CRgbDialog(IDD), m_sysPage(this), m_devPage(this), m_diskPage(this) {}

CDlgMain::~CDlgMain() { DeleteLink(); }

CRgbDialog* CDlgMain::GetPage(int index) const {
  CRgbDialog* const pages[kPageCount] = {
      const_cast<CDlgDevParamConfig*>(&m_devPage),  const_cast<CDlgChannelConfig*>(&m_channelPage),
      const_cast<CDlgNetConfig*>(&m_netPage),       const_cast<CDlgParamConfig*>(&m_paramPage),
      const_cast<CDlgSysManageConfig*>(&m_sysPage), const_cast<CDlgHardwareConfig*>(&m_diskPage),
      const_cast<CDlgAlarmConfig*>(&m_alarmPage),   const_cast<CDlgUserinfoConfig*>(&m_userPage),
      const_cast<CDlgRecParam*>(&m_recPage),        const_cast<CDlgHolidayConfig*>(&m_holidayPage)};
  return index >= 0 && index < kPageCount ? pages[index] : nullptr;
}

BOOL CDlgMain::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  m_pTab = ReplaceDlgItem(IDC_TAB, new CTabCtrlEx());
  m_pTab->SetBkColor(kHarlenDialogColour);
  for (int i = 0; i < kPageCount; ++i) m_pTab->addTab(harlenres::LoadString(IDS_TAB_DEVICE + static_cast<UINT>(i)));

  for (int i = 0; i < kPageCount; ++i) {
    CRgbDialog* page = GetPage(i);
    page->Create(page->GetTemplateId(), m_pTab);
  }
  // The page area: the tab control's client area less a small border, below the row of tabs.
  const QRect client = m_pTab->rect();
  const RECT item = m_pTab->GetItemRect(0);
  const LONG row = item.bottom - item.top;
  RECT area;
  area.left = client.left() + 1;
  area.top = client.top() + 3 + row;
  area.right = client.left() + client.width() - 3;
  area.bottom = client.top() + client.height() - 3;  // kept inside the control rather than moved below it
  for (int i = 0; i < kPageCount; ++i) GetPage(i)->MoveWindow(area);

  // The line of what the shown page could not read: its heads and names
  // wrapped over the lines it has beside the buttons.
  if (auto* line = qobject_cast<QLabel*>(GetDlgItem(IDC_STATIC_NOT_READ))) {
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  m_pTab->setCurrentIndex(0);
  OnSelchangeTab();
  QObject::connect(m_pTab, &QTabBar::currentChanged, this, [this] { OnSelchangeTab(); });
  if (m_bEmbedded) {
    if (QWidget* cancel = GetDlgItem(IDCANCEL)) cancel->hide();
  }
  return TRUE;
}

void CDlgMain::OnSelchangeTab() {
  const int current = m_pTab != nullptr ? m_pTab->currentIndex() : 0;
  for (int i = 0; i < kPageCount; ++i) GetPage(i)->ShowWindow(i == current);
  ShowNotReadLine();
}

void CDlgMain::SetNvrAddress(const char* host, uint16_t port) {
  if (host == nullptr || std::strlen(host) >= kHostWidth) return;
  CopyFieldText(m_szHost, host);
  m_nPort = port;
}

void CDlgMain::SetExportPath(const std::string& path) {
  m_strExportPath = path;
  m_bExportPending = true;
}

void CDlgMain::DeleteLink() {
  m_bClosing = true;
  delete m_pLink;  // stops the receive thread: no callback runs afterwards
  m_pLink = nullptr;
  m_pRelay.reset();
  KillTimer(kConfigTimer);
  KillTimer(kAcksTimer);
  if (m_configRead == ConfigRead::kReading) m_configRead = ConfigRead::kNone;
  m_saveAcks.Reset();
  m_replace.Reset();
  EnableActions();
}

void CDlgMain::EnableActions() {
  const bool idle = !m_saveAcks.Pending() && !m_replace.Busy();
  if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(idle);
  m_sysPage.EnableReplace(idle);
  if (auto* wait = qobject_cast<QLabel*>(GetDlgItem(IDC_STATIC_WAIT))) {
    wait->setText(idle ? QString() : harlenres::LoadString(IDS_MSG_WAITING));
  }
  // The waiting line and the line of what was not read share their place:
  // while an answer is awaited, the waiting line is shown.
  if (QWidget* line = GetDlgItem(IDC_STATIC_NOT_READ)) line->setVisible(idle);
}

void CDlgMain::ConnectNvr() {
  if (m_pLink != nullptr && (m_strLinkHost != m_szHost || m_nLinkPort != m_nPort)) DeleteLink();
  if (m_pLink == nullptr) {
    m_pLink = new CNVRMCInf;
    m_pRelay = std::make_unique<NvrReplyRelay>(GetSafeHwnd(), ++m_nLinkGeneration);
    m_strLinkHost = m_szHost;
    m_nLinkPort = m_nPort;
    ForgetRecords();  // the records may be another NVR's, or stale: nothing is sent until read again
  }
  m_pLink->Init();
  if (!m_pLink->HasSendBuffer()) m_pLink->GiveSendBuffer(NVRMC_SEND_BUFFER_SIZE);
  const bool connected = m_pLink->Connect(m_szHost, m_nPort) == 0;
  if (!connected) HarlenMessage(this, IDS_MSG_CONNECT_FAILED);
  if (m_pLink == nullptr) return;  // the host hid the window while the message was up
  if (!m_pLink->HasReplyCallback()) m_pLink->SetReplyCallback(&NvrReplyRelay::Callback, m_pRelay.get());
  const bool asked = m_pLink->GetConfig(NVR_SECTION_ALL) == 0;
  m_pLink->QueryStatus(NVRMC_STATUS_DISK);
  m_pLink->QueryStatus(NVRMC_STATUS_ONLINEUSER);
  m_pLink->QueryStatus(NVRMC_STATUS_CODERATE);
  m_pLink->QueryStatus(NVRMC_STATUS_TIME);
  m_bClosing = false;
  if (asked) {
    m_configRead = ConfigRead::kReading;
    SetTimer(kConfigTimer, static_cast<UINT>(g_configWaitMs));
  } else {
    m_configRead = ConfigRead::kFailed;
    if (connected) HarlenMessage(this, IDS_MSG_CONFIG_UNREAD);  // else the connect failure said it
  }
}

void CDlgMain::RequestWholeConfig() {
  m_configRead = ConfigRead::kReading;
  if (m_pLink != nullptr && m_pLink->GetConfig(NVR_SECTION_ALL) == 0) {
    SetTimer(kConfigTimer, static_cast<UINT>(g_configWaitMs));
  } else {
    ConfigNotRead();
  }
}

LRESULT CDlgMain::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NVR_REPLY:
      // Replies of a link that was replaced or deleted are dropped here.
      if (m_pRelay != nullptr && wParam == m_pRelay->Generation()) {
        HandleReply(*reinterpret_cast<const NvrReply*>(lParam));
      }
      return 0;
    case WM_CLOSE: OnClose(); return 0;
    default: return CRgbDialog::OnMessage(msg, wParam, lParam);
  }
}

void CDlgMain::OnTimer(UINT_PTR id) {
  if (id == kConfigTimer) {
    ConfigNotRead();
  } else if (id == kAcksTimer) {
    if (m_replace.Awaiting(ConfigReplace::Kind::kRestore)) {
      KillTimer(kAcksTimer);
      Apply(m_replace.Answered(NvrAnswer::kUnanswered));
      return;
    }
    m_saveAcks.Expire();
    FinishSave();
  } else {
    CRgbDialog::OnTimer(id);
  }
}

void CDlgMain::HandleReply(const NvrReply& reply) {
  if (m_bClosing) return;
  if (reply.command == NVRMC_CMD_SET_CONFIG_REPLY) {
    OnSaveAck(reply.status);
    return;
  }
  if (reply.command == NVRMC_CMD_GET_CONFIG_REPLY) {
    if (reply.argument != NVR_SECTION_ALL) return;
    if (!m_bLeftAwaitingAnswer) {
      LoadWholeConfigReply(reply);
    } else if (m_replace.Rereading()) {
      // Left: the records may be another NVR's by now; the outcome of the
      // import or restore is known, and said without the reading.
      Apply(m_replace.EndWithoutRereading());
    }
    return;
  }
  if (reply.command == NVRMC_CMD_RESTORE_DEFAULT_REPLY) {
    if (m_replace.Awaiting(ConfigReplace::Kind::kRestore)) {
      KillTimer(kAcksTimer);
      Apply(m_replace.Answered(reply.status == 0 ? NvrAnswer::kTaken : NvrAnswer::kRefused));
    }
    return;
  }
  if (m_bLeftAwaitingAnswer || reply.status != 0 || reply.command != NVRMC_CMD_CONTROL_REPLY || !reply.hasData) return;
  CNvrCtrlLoader loader;
  switch (reply.argument) {
    case NVRMC_CTRL_FORMAT_DISK: {
      FormatProgress progress{};
      if (loader.Load_formatprogress(reply.data, progress) == 0) m_diskPage.ShowFormatProgress(progress);
      break;
    }
    case NVRMC_STATUS_DISK:
      if (loader.Load_status_disk(reply.data, g_DiskStatus) == 0) m_diskPage.FillDiskList();
      break;
    case NVRMC_STATUS_CODERATE: {
      StreamRates rates{};
      if (loader.Load_status_coderate(reply.data, rates) == 0) m_sysPage.ShowStreamRates(rates);
      break;
    }
    case NVRMC_STATUS_ONLINEUSER: {
      OnlineUsers users{};
      if (loader.Load_status_onlineuser(reply.data, users) == 0) m_userPage.FillOnlineUsers(users);
      break;
    }
    case NVRMC_STATUS_TIME: {
      DeviceTime time{};
      if (loader.Load_settime(reply.data, time) == 0) m_devPage.ShowDeviceTime(time);
      break;
    }
    default: break;
  }
}

void CDlgMain::LoadWholeConfigReply(const NvrReply& reply) {
  // A reply without its text (no text item, or an empty one) is of no use, as
  // a refused one is: said at once rather than after the wait.
  if (m_bExportPending) {
    m_bExportPending = false;
    if (reply.status != 0 || reply.data.empty() || !WriteExportFile(m_strExportPath, reply.data)) {
      HarlenMessage(this, IDS_MSG_EXPORT_FAILED);
    } else {
      HarlenMessage(
          this, harlenres::LoadString(IDS_MSG_EXPORTED) + QLatin1Char('\n') + QString::fromStdString(m_strExportPath));
    }
    return;
  }
  if (reply.status != 0 || reply.data.empty()) {
    ConfigNotRead();
    return;
  }
  if (!LoadWholeConfig(reply.data, GlobalNvrConfig(), &m_loaded)) {
    ConfigNotRead();
    return;
  }
  if (m_loaded.Any() && m_configRead != ConfigRead::kRead) {
    m_configRead = ConfigRead::kRead;
    KillTimer(kConfigTimer);
  }
  g_nNvrChannels = NvrChannelCount(GlobalNvrConfig(), m_loaded.Has(NVR_SECTION_SYSTEMPARAM));
  RefillPages();
  if (!m_loaded.Any()) {
    ConfigNotRead();
  } else if (m_replace.Rereading()) {
    Apply(m_replace.Reread(true));
  }
}

void CDlgMain::ForgetRecords() {
  m_loaded.Clear();
  ClearNvrRecords(GlobalNvrConfig());
  g_nNvrChannels = 0;
  RefillPages();
}

void CDlgMain::RefillPages() {
  m_channelPage.FillFromConfig();
  m_netPage.FillFromConfig();
  m_paramPage.FillFromConfig();
  m_devPage.FillFromConfig();
  m_sysPage.SelectMaintainMode(g_SystemManage.mode);
  m_userPage.FillFromConfig();
  m_recPage.FillFromConfig();
  m_holidayPage.FillFromConfig();
  m_alarmPage.FillFromConfig();
  for (int i = 0; i < kPageCount; ++i) {
    if (const auto* page = dynamic_cast<const CRgbPage*>(GetPage(i))) page->NotRead().BlankUnread(page, &m_loaded);
  }
  ShowNotReadLine();
}

void CDlgMain::ShowNotReadLine() {
  auto* line = qobject_cast<QLabel*>(GetDlgItem(IDC_STATIC_NOT_READ));
  if (line == nullptr) return;
  const auto* page = dynamic_cast<const CRgbPage*>(GetPage(m_pTab != nullptr ? m_pTab->currentIndex() : 0));
  if (page == nullptr) {
    line->clear();
    return;
  }
  std::vector<int> partly;
  for (int section : page->NotRead().Sections()) {
    if (m_loaded.Has(section) && SectionReadInPart(GlobalNvrConfig(), section)) partly.push_back(section);
  }
  line->setText(NotReadLineText(page->NotRead().UnreadSections(m_loaded), partly));
}

void CDlgMain::ConfigNotRead() {
  if (m_configRead != ConfigRead::kReading) return;
  m_configRead = ConfigRead::kFailed;
  KillTimer(kConfigTimer);
  if (m_replace.Rereading()) {
    Apply(m_replace.Reread(false));
    return;
  }
  if (!m_bLeftAwaitingAnswer) HarlenMessage(this, IDS_MSG_CONFIG_UNREAD);
}

bool CDlgMain::ImportConfig(const std::string& text) {
  if (m_pLink == nullptr || m_saveAcks.Pending() || IsReplacing()) return false;
  const bool sent = m_pLink->SetConfig(NVR_SECTION_ALL, text.data(), static_cast<int>(text.size())) == 0;
  // Its acknowledgement comes in order with those of save-all: awaited as a save of section 0.
  if (sent) m_saveAcks.Begin({NVR_SECTION_ALL}, {}, m_pLink->ConnectionCount());
  Apply(m_replace.Begin(ConfigReplace::Kind::kImport, sent));
  if (sent) SetTimer(kAcksTimer, static_cast<UINT>(g_acksWaitMs));
  return sent;
}

bool CDlgMain::RestoreDefaults() {
  if (m_pLink == nullptr || m_saveAcks.Pending() || IsReplacing()) return false;
  const bool sent = m_pLink->RestoreDefault() == 0;
  Apply(m_replace.Begin(ConfigReplace::Kind::kRestore, sent));
  if (sent) SetTimer(kAcksTimer, static_cast<UINT>(g_acksWaitMs));
  return sent;
}

void CDlgMain::Apply(const ConfigReplace::Next& next) {
  if (m_bLeftAwaitingAnswer) {
    // Nobody sees the pages: the outcome is said without reading the configuration again.
    const ConfigReplace::Next said = next.reread ? m_replace.EndWithoutRereading() : next;
    if (said.ended) SayAnswerAndEnd(said.text != 0 ? harlenres::LoadString(said.text) : QString());
    return;
  }
  EnableActions();
  if (next.text != 0) {
    QString text = harlenres::LoadString(next.text);
    if (next.line != 0) text += QLatin1Char('\n') + harlenres::LoadString(next.line);
    HarlenMessage(this, text);
    if (m_bClosing) return;  // hidden by the host meanwhile
  }
  if (next.reread) {
    // The NVR took it, or may have: the records no longer hold what the NVR
    // holds, so nothing is sent back until the configuration was read again.
    ForgetRecords();
    RequestWholeConfig();
  }
}

void CDlgMain::RecordDrivenSaved(const std::string& host, uint16_t port, const RecordDrivenList& list) {
  if (m_pLink == nullptr || host != m_strLinkHost || port != m_nLinkPort) return;
  // Read again, it comes as the NVR holds it; a list the NVR did not send with
  // the rest stays not read.
  if (!m_loaded.Has(NVR_SECTION_CHANNELCFG) || IsListUnread(g_ChannelCfg.recordDriven)) return;
  g_ChannelCfg.recordDriven = list;
}

bool CDlgMain::RefuseUnsavableEdit() {
  for (int i = 0; i < kPageCount; ++i) {
    UINT message = 0;
    const auto* page = dynamic_cast<const CRgbPage*>(GetPage(i));
    QWidget* field = page != nullptr ? page->FieldToMend(message) : nullptr;
    if (field == nullptr) continue;
    if (m_pTab != nullptr) m_pTab->setCurrentIndex(i);
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    HarlenMessage(this, message);
    return true;
  }
  return false;
}

void CDlgMain::OnOK() {
  // The acknowledgements of the last OK, or the end of an import or restore, are still awaited.
  if (m_saveAcks.Pending() || IsReplacing()) return;
  if (!m_loaded.Any()) {
    HarlenMessage(this, IDS_MSG_SAVE_UNREAD);
    return;
  }
  if (RefuseUnsavableEdit()) return;
  SaveAllSend send = SendLoadedSections(m_pLink, GlobalNvrConfig(), m_loaded);
  m_saveAcks.Begin(std::move(send.sent), std::move(send.notSent), m_pLink != nullptr ? m_pLink->ConnectionCount() : 0);
  if (!m_saveAcks.Pending()) {
    FinishSave();
    return;
  }
  EnableActions();
  SetTimer(kAcksTimer, static_cast<UINT>(g_acksWaitMs));
}

void CDlgMain::OnSaveAck(int status) {
  if (m_saveAcks.OnAck(status, m_pLink != nullptr ? m_pLink->ConnectionCount() : 0)) FinishSave();
}

void CDlgMain::FinishSave() {
  KillTimer(kAcksTimer);
  const SaveOutcome& outcome = m_saveAcks.Outcome();
  if (m_replace.Awaiting(ConfigReplace::Kind::kImport)) {
    Apply(m_replace.Answered(!outcome.refused.empty()      ? NvrAnswer::kRefused
                             : !outcome.unanswered.empty() ? NvrAnswer::kUnanswered
                                                           : NvrAnswer::kTaken));
    return;
  }
  if (m_bLeftAwaitingAnswer) {
    SayAnswerAndEnd(outcome.AllTaken() ? harlenres::LoadString(IDS_MSG_SAVED) : SaveReportText(outcome, false));
    return;
  }
  EnableActions();
  if (!outcome.unanswered.empty()) {
    // The NVR may have taken what it did not answer: the records no longer
    // surely hold what it holds: the pages show nothing as the NVR's and
    // nothing is sent until it was read again.
    ForgetRecords();
    RequestWholeConfig();
  }
  if (!outcome.AllTaken()) {
    // The records keep the user's edits (but for a reading again), and a popup stays open.
    HarlenMessage(this, SaveReportText(outcome, true));
    return;
  }
  if (m_bEmbedded) {
    HarlenMessage(this, IDS_MSG_SAVED);
    return;
  }
  hide();
  DeleteLink();
}

void CDlgMain::OnCancel() {
  if (m_bEmbedded) return;  // no cancel inside the host: only the host hides it
  hide();
  DeleteLink();
}

void CDlgMain::OnClose() {
  hide();
  DeleteLink();
}

void CDlgMain::LeaveAwaitingAnswer() {
  m_bLeftAwaitingAnswer = true;
  hide();
  CancelOwnWindows(this);  // their edits would go into records that may be another NVR's by then
  // A reading for the pages is of no use now; one after an import or a
  // restore still ends it (its reply or its time-out says the outcome).
  if (m_configRead == ConfigRead::kReading && !m_replace.Rereading()) {
    KillTimer(kConfigTimer);
    m_configRead = ConfigRead::kNone;
  }
}

void CDlgMain::Destroy() {
  DeleteLink();
  hide();
  if (m_bSaying) return;  // it goes once its answer was said
  CancelOwnWindows(this);
  WhenOwnWindowsGone(this, [this] { delete this; });
}

void CDlgMain::ResumeAwaitingAnswer() {
  m_bLeftAwaitingAnswer = false;
  EnableActions();
}

void CDlgMain::SayAnswerAndEnd(const QString& text) {
  DeleteLink();  // nothing more is awaited
  hide();
  QString said = harlenres::LoadString(IDS_MSG_ANSWER_OF_NVR);
  said.replace(QStringLiteral("%s"), AnsiQText(m_szHost));
  // Over the host's window, whatever page it shows now.
  QWidget* over = isWindow() ? nullptr : window();
  const QPointer<CDlgMain> self(this);
  m_bSaying = true;
  HarlenMessage(over, said + QLatin1Char('\n') + text);
  if (self == nullptr) return;
  QTimer::singleShot(0, this, [this] { WhenOwnWindowsGone(this, [this] { delete this; }); });
}
