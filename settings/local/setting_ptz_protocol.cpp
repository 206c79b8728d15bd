/*
 * Turns a PTZ protocol plug-in on or off from a check box and a list whose first entry this page
 * inserts. The choice is kept in the protocol file through the Read, Write and
 * ClearPtzProtocolChoice calls. The plug-in is loaded or freed through a CPtzPluginSwitch built
 * each time from the host's plug-in and PTZ panel. A stored choice is shown at start and applied
 * after a timer delay; otherwise nothing loads until Save.
 */
#include "settings/local/setting_ptz_protocol.h"

#include <QCheckBox>
#include <QComboBox>

#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "settings/local/local_settings_host.h"
#include "settings/local/ptz_plugin_switch.h"
#include "settings/local/ptz_protocol_file.h"

namespace {
constexpr UINT kSaved = 261;
constexpr UINT kFileNotWritten = 54012;
constexpr UINT kPluginNotLoaded = 54013;
constexpr UINT kPluginWithoutExport = 54014;
}  // namespace

BOOL CSettingPtzProtocol::OnInitDialog() {
  CDialog::OnInitDialog();
  SetListEnabled(false);
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_PROTOCOL))) list->insertItem(0, LoadStringW(1020));
  SelectNone();
  const std::pair<int, UINT> texts[] = {{IDC_USE_PROTOCOL, 1017}, {IDC_SAVE, 1018}, {IDC_CANCEL, 1019}};
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));
  setWindowTitle(LoadStringW(1016));
  OnClicked(IDC_USE_PROTOCOL, [this] { OnBnClickedCheckProtocol(); });
  OnClicked(IDC_SAVE, [this] { OnBnClickedSave(); });
  OnClicked(IDC_CANCEL, [this] { OnBnClickedCancel(); });

  const PtzProtocolChoice choice = ReadPtzProtocolChoice();
  if (choice.stored) {
    // An index the list does not hold selects nothing; the box is checked all the same.
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_PROTOCOL));
    if (list != nullptr && choice.index >= 0 && choice.index < list->count()) list->setCurrentIndex(choice.index);
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE_PROTOCOL))) box->setChecked(true);
    SetListEnabled(true);
    // Applied from OnTimer instead of here, and only once, since the timer is killed at its first
    // tick.
    SetTimer(kApplyTimer, kApplyDelayMs);
  }
  return TRUE;
}

int CSettingPtzProtocol::Selection() const {
  auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_PROTOCOL));
  return list != nullptr ? list->currentIndex() : -1;
}

void CSettingPtzProtocol::SelectNone() {
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_PROTOCOL))) list->setCurrentIndex(-1);
}

void CSettingPtzProtocol::SetListEnabled(bool enabled) {
  if (QWidget* list = GetDlgItem(IDC_PROTOCOL)) list->setEnabled(enabled);
}

PtzPluginLoad CSettingPtzProtocol::Apply() {
  // Without a host nothing loads; Save still writes the file and then reports kSaved.
  if (m_pHost == nullptr) return PtzPluginLoad::kNotApplied;
  return CPtzPluginSwitch(m_pHost->PtzPluginToLoad(), m_pHost->PtzPanel()).OnApply(Selection());
}

void CSettingPtzProtocol::FreePlugin() {
  if (m_pHost != nullptr) CPtzPluginSwitch(m_pHost->PtzPluginToLoad(), m_pHost->PtzPanel()).Free();
}

void CSettingPtzProtocol::ShowMsg(UINT id) {
  if (m_pHost != nullptr) m_pHost->ShowResMsg(LoadStringW(id).toStdWString(), 2);
}

void CSettingPtzProtocol::OnTimer(UINT_PTR id) {
  if (id != kApplyTimer) return CConfigPanel::OnTimer(id);
  KillTimer(kApplyTimer);
  // Only the first entry is applied; a stored index other than 0 is shown selected but is not
  // loaded.
  if (Selection() == 0) Apply();
}

void CSettingPtzProtocol::OnBnClickedSave() {
  const int selection = Selection();
  if (selection != 0) return ShowMsg(kSaved);  // nothing chosen: nothing to change
  const PtzPluginLoad load = Apply();
  // The write comes after the load attempt, so a write failure is reported in place of any load
  // result.
  if (!WritePtzProtocolChoice(selection)) return ShowMsg(kFileNotWritten);
  switch (load) {
    case PtzPluginLoad::kNotLoaded: return ShowMsg(kPluginNotLoaded);
    case PtzPluginLoad::kNoExport: return ShowMsg(kPluginWithoutExport);
    default: return ShowMsg(kSaved);
  }
}

void CSettingPtzProtocol::OnBnClickedCheckProtocol() {
  auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE_PROTOCOL));
  if (box != nullptr && box->isChecked()) {
    SetListEnabled(true);  // nothing is loaded until Save
    return;
  }
  // Unchecking turns the plug-in off at once but, unlike Cancel, leaves the stored choice in the
  // file.
  if (m_pHost != nullptr) CPtzPluginSwitch(m_pHost->PtzPluginToLoad(), m_pHost->PtzPanel()).OnPluginOff();
  SelectNone();
  SetListEnabled(false);
}

void CSettingPtzProtocol::OnBnClickedCancel() {
  // The controls are reset before freeing and clearing, so the page shows the off state even when
  // the file cannot be cleared.
  if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE_PROTOCOL))) box->setChecked(false);
  SelectNone();
  SetListEnabled(false);
  FreePlugin();
  // A choice left in the file would load the plug-in again at the next start.
  if (!ClearPtzProtocolChoice()) ShowMsg(kFileNotWritten);
}
