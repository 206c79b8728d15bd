/*
 * Runs the forwarding server's settings page. Controls are copied into m_server's values by
 * ReadControls and written back from them by ShowValues. The OK and Modify buttons pass those
 * values to the server's Apply and Modify. Show turns the returned step into the Modify button's
 * state and a message box. Modify stays disabled until a count edit is accepted. When g_nLoginType
 * is 0, a one-shot timer later asks the server to restore its saved state.
 */
#include "relay/forward/forward_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_settings.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"

namespace {

enum : UINT {
  IDS_MODIFY = 565,
  IDS_SWITCH = 1060,  // "Run The Video Switch Server"
  IDS_LOCAL_IP = 1061,
  IDS_LOCAL_PORT = 1062,
  IDS_CHANNEL_COUNT = 1063,  // "Number of forwarded video"
  IDS_USER_COUNT = 1064,
  IDS_OK = 1065,
};

constexpr int kMessageOk = 2;  // the message box with OK only

std::string Ansi(const QString& text) { return std::string(codepage::FromQString(text)); }

std::vector<std::string> ComboTexts(const QComboBox* combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo->count(); ++i) texts.push_back(Ansi(combo->itemText(i)));
  return texts;
}

}  // namespace

CForwardDlg::CForwardDlg(QWidget* parent) : CDialog(IDD, parent) {}

CForwardDlg::~CForwardDlg() = default;

BOOL CForwardDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<int, UINT> texts[] = {
      {IDC_SWITCH_LABEL, IDS_SWITCH},
      {IDC_IP_LABEL, IDS_LOCAL_IP},
      {IDC_PORT_LABEL, IDS_LOCAL_PORT},
      {IDC_CHANNEL_COUNT_LABEL, IDS_CHANNEL_COUNT},
      {IDC_USER_COUNT_LABEL, IDS_USER_COUNT},
      {IDC_OK, IDS_OK},
      {IDC_MODIFY, IDS_MODIFY},
  };
  // Each label and button gets its text from the string table by id.
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));
  // The port takes at most 5 characters, and both counts at most 3.
  const std::pair<int, int> limits[] = {{IDC_PORT, 5}, {IDC_USER_COUNT, 3}, {IDC_CHANNEL_COUNT, 3}};
  for (const auto& [id, length] : limits) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setMaxLength(length);
  }
  // The machine's addresses; the first is the default. The page opens with
  // the saved settings (the server itself starts again only at the timer).
  ForwardPageValues& v = m_server.Values();
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_IP))) {
    for (const std::string& address : LocalAddresses()) combo->addItem(QString::fromStdString(address));
    if (combo->count() > 0) {
      combo->setCurrentIndex(0);
      // The first address is stored before ShowSaved, so it stays the value when ShowSaved returns
      // a negative index.
      v.m_strIPAddr = Ansi(combo->itemText(0));
    }
    const int saved = m_server.ShowSaved(ComboTexts(combo));
    // A non-negative result is taken as the index, among the combo's texts, of the address to
    // select.
    if (saved >= 0) combo->setCurrentIndex(saved);
  }
  ShowValues();
  // Starts disabled, so Modify is offered only after OnCountEdited accepts an edit.
  if (QWidget* modify = GetDlgItem(IDC_MODIFY)) modify->setEnabled(false);
  for (int id : {IDC_CHANNEL_COUNT, IDC_USER_COUNT}) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
      QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { OnCountEdited(id); });
  }
  OnClicked(IDC_OK, [this] { OnBnClickedOk(); });
  OnClicked(IDC_MODIFY, [this] { OnBnClickedModify(); });
  // Created once, and used by Show for every result message.
  m_pMsgDlg = new CResMsgDlg(this);
  if (g_nLoginType == 0) SetTimer(TIMER_RESTORE, kRestoreDelayMs);
  return TRUE;
}

void CForwardDlg::OnTimer(UINT_PTR id) {
  if (id != TIMER_RESTORE) return;
  // Killed before restoring, so the restore runs once however long it takes.
  KillTimer(TIMER_RESTORE);
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_IP));
  const int found = m_server.Restore(combo != nullptr ? ComboTexts(combo) : std::vector<std::string>{});
  // A negative result leaves the combo and the fields as they are.
  if (found < 0) return;
  if (combo != nullptr) combo->setCurrentIndex(found);
  ShowValues();
}

void CForwardDlg::ReadControls() {
  ForwardPageValues& v = m_server.Values();
  v.m_strPort = Ansi(GetWindowTextW(GetDlgItem(IDC_PORT)));
  v.m_strUserCount = Ansi(GetWindowTextW(GetDlgItem(IDC_USER_COUNT)));
  v.m_strChannelCount = Ansi(GetWindowTextW(GetDlgItem(IDC_CHANNEL_COUNT)));
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_IP))) v.m_strIPAddr = Ansi(combo->currentText());
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENABLE))) v.m_bEnable = check->isChecked() ? 1 : 0;
}

void CForwardDlg::ShowValues() {
  const ForwardPageValues& v = m_server.Values();
  SetWindowTextW(GetDlgItem(IDC_PORT), codepage::ToQString(v.m_strPort.c_str()));
  SetWindowTextW(GetDlgItem(IDC_USER_COUNT), codepage::ToQString(v.m_strUserCount.c_str()));
  SetWindowTextW(GetDlgItem(IDC_CHANNEL_COUNT), codepage::ToQString(v.m_strChannelCount.c_str()));
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENABLE))) check->setChecked(v.m_bEnable != 0);
}

void CForwardDlg::OnCountEdited(int id) {
  ForwardPageValues& v = m_server.Values();
  // The edit's id chooses which stored count the new text may replace.
  std::string& value = id == IDC_CHANNEL_COUNT ? v.m_strChannelCount : v.m_strUserCount;
  // Only when TakeEditedCount accepts the text does Modify become available.
  if (!CForwardServer::TakeEditedCount(value, Ansi(GetWindowTextW(GetDlgItem(id))))) return;
  if (QWidget* modify = GetDlgItem(IDC_MODIFY)) modify->setEnabled(true);
}

void CForwardDlg::Show(const ForwardStepResult& step) {
  if (step.disableModify) {
    if (QWidget* modify = GetDlgItem(IDC_MODIFY)) modify->setEnabled(false);
  }
  if (m_pMsgDlg == nullptr) return;
  // A save failure takes precedence over the step's message and names ForwardInfo.xml's path.
  if (step.notSaved) {
    m_pMsgDlg->ShowMsg(SaveFailedText(ConfigFilePath("ForwardInfo.xml")), kMessageOk);
  } else if (step.message != 0) {
    m_pMsgDlg->ShowMsg(LoadStringW(step.message).toStdWString(), kMessageOk);
  }
}

void CForwardDlg::OnBnClickedOk() {
  // The controls are read first, so Apply sees what is on screen, not the values loaded at start.
  ReadControls();
  const ForwardStepResult step = m_server.Apply();
  // A start that was refused (or a stop) leaves the switch as the server is.
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENABLE)))
    check->setChecked(m_server.Values().m_bEnable != 0);
  Show(step);
}

void CForwardDlg::OnBnClickedModify() {
  ReadControls();
  // Modify also sends the controls' current values, but leaves the enable box as it is.
  Show(m_server.Modify());
}
