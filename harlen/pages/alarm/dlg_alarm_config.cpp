/*
 * Runs the alarm page over the global g_AlarmLinkage record. One drop list chooses an alarm input
 * and another chooses a system exception; each change of either list refills every control from
 * the record. Checkbox clicks write straight back into the chosen entry through StoreRead, and the
 * arming, linkage and copy buttons open dialogs on the chosen input's entry. Controls are bound in
 * m_notRead to the fields the NVR did not send, and a choice past the counts the NVR sent maps to
 * -1, which shows empty, disabled controls. OnInitDialog must run first, because it connects every
 * signal and binding that the other methods rely on.
 */
#include "harlen/pages/alarm/dlg_alarm_config.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/alarm/dlg_arming_time.h"
#include "harlen/pages/alarm/dlg_link_set.h"
#include "harlen/pages/common/copy_to_rule.h"
#include "harlen/pages/common/dlg_copy_to.h"
#include "harlen/pages/common/page_text.h"

namespace {

constexpr int kNameChars = 64;
constexpr int kOutputButtons[] = {1107, 1033, 1034, 1035, 1036};

}  // namespace

BOOL CDlgAlarmConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  // Each output button is hidden; this page does not use them.
  for (int id : kOutputButtons) ShowDlgItems(this, {id}, false);
  // The alarm section has no place for an input's name: the NVR never gets
  // it, so it is shown as read and cannot be typed over.
  if (auto* name = DlgItem<QLineEdit>(this, IDC_EDIT_NAME)) name->setMaxLength(kNameChars);
  SetDlgItemsReadOnly(this, {IDC_EDIT_NAME});
  // Items 1 to 4 sit at indexes 0 to 3, which are the slots of inputAlarm that the selection
  // indexes.
  FillDropList(this, IDC_COMBO_INPUT,
               {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  FillDropList(this, IDC_COMBO_EXCEPTION, LoadStrings(IDS_EXCEPTION_DISK_FULL, IDS_EXCEPTION_VIDEO));
  // The address box only shows the local text and stays disabled.
  if (auto* ip = DlgItem<QLineEdit>(this, IDC_EDIT_IP)) {
    ip->setText(harlenres::LoadString(IDS_LOCAL));
    ip->setEnabled(false);
  }
  for (int id : {IDC_COMBO_INPUT, IDC_COMBO_EXCEPTION}) {
    if (auto* list = DlgItem<QComboBox>(this, id)) {
      // A change to either list refills both halves of the page, because FillFromConfig shows the
      // input and the exception together.
      QObject::connect(list, &QComboBox::currentIndexChanged, this, [this] { FillFromConfig(); });
    }
  }
  OnClicked(IDC_CHECK_HANDLE, [this] { OnHandleClicked(); });
  for (int id : {IDC_CHECK_MONITOR, IDC_CHECK_VOICE, IDC_CHECK_CENTER, IDC_CHECK_OUTPUT}) {
    // `id` is captured by value, so each lambda knows which checkbox set it off.
    OnClicked(id, [this, id] { OnExceptionFlag(id); });
  }
  OnClicked(IDC_BTN_ARMING, [this] { OnArmingTime(); });
  OnClicked(IDC_BTN_LINKAGE, [this] { OnLinkage(); });
  OnClicked(IDC_BTN_COPY, [this] { OnCopyTo(); });
  // The inputs and the exceptions of the alarm section, which may come without either.
  const AlarmLinkage& alarms = g_AlarmLinkage;
  m_notRead.BindField(NVR_SECTION_ALARMLINKAGE, alarms, alarms.inputAlarm,
                      {IDC_CHECK_HANDLE, IDC_BTN_ARMING, IDC_BTN_LINKAGE, IDC_BTN_COPY});
  m_notRead.BindField(NVR_SECTION_ALARMLINKAGE, alarms, alarms.sysAlarm,
                      {IDC_CHECK_MONITOR, IDC_CHECK_VOICE, IDC_CHECK_CENTER, IDC_CHECK_OUTPUT});
  // And the fields of the input and the exception shown.
  m_notRead.BindWhen(NVR_SECTION_ALARMLINKAGE, {IDC_CHECK_HANDLE}, [this] {
    // The lambda reads the selection each time it is asked, not when it is bound, so the binding
    // follows whichever input is shown.
    const int input = SelectedInput();
    // The index is used only after the check, because -1 has no entry.
    return input >= 0 && IsUnread(g_AlarmLinkage, g_AlarmLinkage.inputAlarm[input].Enable);
  });
  m_notRead.BindWhen(NVR_SECTION_ALARMLINKAGE, {IDC_BTN_ARMING}, [this] {
    const int input = SelectedInput();
    return input >= 0 && IsUnread(g_AlarmLinkage, g_AlarmLinkage.inputAlarm[input].arming);
  });
  // A pointer to member lets one helper bind each of the four exception flags.
  const auto exception = [this](int id, uint8_t SysAlarmEntry::*field) {
    m_notRead.BindWhen(NVR_SECTION_ALARMLINKAGE, {id}, [this, field] {
      const int entry = SelectedException();
      return entry >= 0 && IsUnread(g_AlarmLinkage, g_AlarmLinkage.sysAlarm[entry].*field);
    });
  };
  exception(IDC_CHECK_MONITOR, &SysAlarmEntry::MonitorAlarm);
  exception(IDC_CHECK_VOICE, &SysAlarmEntry::VoiceAlarm);
  exception(IDC_CHECK_CENTER, &SysAlarmEntry::NotifyCenter);
  exception(IDC_CHECK_OUTPUT, &SysAlarmEntry::TriggerIO);
  return TRUE;
}

// An input or exception whose entry the NVR did not send: -1 as well (shown
// empty and disabled: there is nothing to write it into).
int CDlgAlarmConfig::SelectedInput() const {
  const int input = GetCurSel(this, IDC_COMBO_INPUT);
  // The count is also capped by kAlarmInputs, so a larger count from the NVR cannot index past the
  // array; with an inputCount of 2, choosing the third item gives -1.
  return input >= 0 && input < std::min<int>(g_AlarmLinkage.inputCount, kAlarmInputs) ? input : -1;
}

int CDlgAlarmConfig::SelectedException() const {
  const int entry = GetCurSel(this, IDC_COMBO_EXCEPTION);
  return entry >= 0 && entry < std::min<int>(g_AlarmLinkage.sysAlarmCount, kSysAlarms) ? entry : -1;
}

void CDlgAlarmConfig::FillFromConfig() {
  const int input = SelectedInput();
  // A zeroed entry is shown when nothing is chosen, so the box shows unchecked and the name shows
  // empty.
  static const AlarmPortEntry kNoPort = {};
  const AlarmPortEntry& port = input >= 0 ? g_AlarmLinkage.inputAlarm[input] : kNoPort;
  CheckDlgButton(this, IDC_CHECK_HANDLE, port.Enable != 0);
  EnableDlgItems(this, {IDC_CHECK_HANDLE}, input >= 0);
  // The click handler of the handle box enables the three input buttons to match the box, so it is
  // set off after the box is set.
  PostClick(IDC_CHECK_HANDLE);
  if (auto* name = DlgItem<QLineEdit>(this, IDC_EDIT_NAME)) name->setText(FieldQText(port.name));

  const int entry = SelectedException();
  static const SysAlarmEntry kNoAlarm = {};
  const SysAlarmEntry& alarm = entry >= 0 ? g_AlarmLinkage.sysAlarm[entry] : kNoAlarm;
  CheckDlgButton(this, IDC_CHECK_MONITOR, alarm.MonitorAlarm != 0);
  CheckDlgButton(this, IDC_CHECK_VOICE, alarm.VoiceAlarm != 0);
  CheckDlgButton(this, IDC_CHECK_CENTER, alarm.NotifyCenter != 0);
  CheckDlgButton(this, IDC_CHECK_OUTPUT, alarm.TriggerIO != 0);
  EnableDlgItems(this, {IDC_CHECK_MONITOR, IDC_CHECK_VOICE, IDC_CHECK_CENTER, IDC_CHECK_OUTPUT}, entry >= 0);
  // The controls were just set from the record, so those bound to unread fields are blanked again.
  m_notRead.BlankUnreadAgain(this);
}

void CDlgAlarmConfig::OnHandleClicked() {
  const int input = SelectedInput();
  EnableDlgItems(this, {IDC_BTN_ARMING, IDC_BTN_LINKAGE, IDC_BTN_COPY},
                 input >= 0 && CheckedOrBlanked(this, IDC_CHECK_HANDLE));
  // This also runs after each refill through the posted click, and it writes back the value just
  // shown.
  if (input >= 0) {
    StoreRead(g_AlarmLinkage, g_AlarmLinkage.inputAlarm[input].Enable,
              IsDlgButtonChecked(this, IDC_CHECK_HANDLE) ? 1 : 0);
  }
}

void CDlgAlarmConfig::OnExceptionFlag(int id) {
  const int entry = SelectedException();
  // With no exception chosen there is no entry, so nothing is written.
  if (entry < 0) return;
  SysAlarmEntry& alarm = g_AlarmLinkage.sysAlarm[entry];
  const uint8_t value = IsDlgButtonChecked(this, id) ? 1 : 0;
  switch (id) {
    case IDC_CHECK_MONITOR: StoreRead(g_AlarmLinkage, alarm.MonitorAlarm, value); break;
    case IDC_CHECK_VOICE: StoreRead(g_AlarmLinkage, alarm.VoiceAlarm, value); break;
    case IDC_CHECK_CENTER: StoreRead(g_AlarmLinkage, alarm.NotifyCenter, value); break;
    case IDC_CHECK_OUTPUT: StoreRead(g_AlarmLinkage, alarm.TriggerIO, value); break;
    default: break;
  }
}

void CDlgAlarmConfig::OnArmingTime() {
  const int input = SelectedInput();
  // The arming editor opens only when the arming times were read; otherwise there is nothing to
  // edit.
  if (input >= 0 && !IsUnread(g_AlarmLinkage, g_AlarmLinkage.inputAlarm[input].arming)) {
    EditArmingTime(this, g_AlarmLinkage.inputAlarm[input].arming);
  }
}

void CDlgAlarmConfig::OnLinkage() {
  const int input = SelectedInput();
  if (input < 0) return;
  CDlgLinkSet dlg(this);
  // The dialog gets a pointer into g_AlarmLinkage, so its OK writes into the record itself;
  // SetOwner tells it which fields were not read.
  dlg.SetRecord(&g_AlarmLinkage.inputAlarm[input]);
  dlg.SetOwner(g_AlarmLinkage);
  dlg.DoModal();
}

void CDlgAlarmConfig::OnCopyTo() {
  const int input = SelectedInput();
  if (input < 0) return;
  const int inputs = std::min<int>(g_AlarmLinkage.inputCount, kAlarmInputs);  // those the NVR sent
  // The flags start cleared; the dialog fills them with the boxes ticked.
  int32_t flags[CDlgCopyTo::kBoxes] = {};
  CDlgCopyTo dlg(this);
  dlg.SetResult(flags);
  // Only the inputs the NVR sent are offered as targets.
  dlg.SetVisibleCount(inputs);
  // The copy runs only on OK, from the chosen input to the ticked inputs within `inputs`.
  if (dlg.DoModal() == IDOK) CopyReadToTicked(g_AlarmLinkage, g_AlarmLinkage.inputAlarm, inputs, input, flags);
}
