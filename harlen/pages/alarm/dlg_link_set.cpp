/*
 * Implements the linkage windows. The base class shows six action flags and, in windows that have
 * them, sixteen record-channel boxes; the derived classes only say where their record keeps those
 * fields and add extra controls. The caller sets the record and the owner before the window runs.
 * OnInitDialog copies the record into the controls, and OnOK copies the controls back, skipping
 * each field the owner marks as not read.
 */
#include "harlen/pages/alarm/dlg_link_set.h"

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/pages/alarm/linkage_channels.h"

namespace {

// These are the input window's ids: the actions, the four hidden outputs, and channel boxes
// present.
const LinkSetIds kInputIds{{1113, 1003, 1004, 1153, 1006, 1005}, {1007, 1008, 1009, 1010}, true};

// The order matches LinkSetIds::actions, so control actions[i] edits the field at index i.
uint8_t AlarmTriggers::*const kActionFields[6] = {&AlarmTriggers::VoiceAlarm,   &AlarmTriggers::MonitorAlarm,
                                                  &AlarmTriggers::Email,        &AlarmTriggers::SMS,
                                                  &AlarmTriggers::NotifyCenter, &AlarmTriggers::TriggerIO};

LinkSetIds ChannelIds(bool channels) {
  // Both camera windows use these ids, and only the channels flag differs.
  return {{1144, 1145, 1146, 1153, 1147, 1148}, {1149, 1150, 1151, 1152}, channels};
}

}  // namespace

BOOL CLinkSetBase::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  for (int id : m_ids.outputs) ShowDlgItems(this, {id}, false);
  // The all-box is connected only in a window that has channel boxes.
  if (m_ids.channels) OnClicked(IDC_CHECK_ALL, [this] { OnCheckAll(); });
  // Without a record, the controls keep their defaults and nothing is blanked.
  if (!HasRecord()) return TRUE;
  const LinkageFields fields = Fields();
  NotReadControls notRead;
  for (int i = 0; i < 6; ++i) {
    CheckDlgButton(this, m_ids.actions[i], fields.trigger->*kActionFields[i] != 0);
    // The result is captured by value, so whether a field is unread is decided once, when the
    // window opens.
    const bool unread = Unread(fields.trigger->*kActionFields[i]);
    notRead.BindWhen(-1, {m_ids.actions[i]}, [unread] { return unread; });
  }
  if (m_ids.channels) {
    const auto boxes = LinkChannelsShown(*fields.chnNum, *fields.chnArray);
    for (int i = 0; i < kLinkChannels; ++i) {
      CheckDlgButton(this, IDC_CHANNEL_FIRST + i, boxes[i]);
      // The value does not depend on i: all sixteen boxes and the all-box are blanked together or
      // not at all.
      const bool unread = ChannelsUnread(fields);
      notRead.BindWhen(-1, {IDC_CHANNEL_FIRST + i, IDC_CHECK_ALL}, [unread] { return unread; });
    }
  }
  notRead.BlankUnread(this, nullptr);
  // Derived windows set their extra controls last, after the shared fields are shown.
  ShowMore();
  return TRUE;
}

void CLinkSetBase::OnCheckAll() {
  const bool all = IsDlgButtonChecked(this, IDC_CHECK_ALL);
  // Every channel box takes the state of the all-box, so unticking it clears them all.
  for (int i = 0; i < kLinkChannels; ++i) CheckDlgButton(this, IDC_CHANNEL_FIRST + i, all);
}

// What was not read is kept as the NVR has it.
void CLinkSetBase::OnOK() {
  if (HasRecord()) {
    const LinkageFields fields = Fields();
    for (int i = 0; i < 6; ++i) {
      // A field that was not read keeps the record's value, whatever its control shows.
      if (!Unread(fields.trigger->*kActionFields[i])) {
        fields.trigger->*kActionFields[i] = IsDlgButtonChecked(this, m_ids.actions[i]) ? 1 : 0;
      }
    }
    if (m_ids.channels && !ChannelsUnread(fields)) {
      std::array<bool, kLinkChannels> boxes{};
      for (int i = 0; i < kLinkChannels; ++i) boxes[i] = IsDlgButtonChecked(this, IDC_CHANNEL_FIRST + i);
      StoreLinkChannels(boxes, *fields.chnNum, *fields.chnArray);
    }
  }
  CRgbDialog::OnOK();
}

CDlgLinkSet::CDlgLinkSet(QWidget* parent) : CLinkSetBase(IDD, kInputIds, parent) {}

BOOL CDlgLinkSet::OnInitDialog() {
  QStringList channels;
  const QString channelText = harlenres::LoadString(IDS_CHANNEL_N);
  for (int i = 1; i <= kLinkChannels; ++i)
    channels << QString(channelText).replace(QStringLiteral("%d"), QString::number(i));
  QStringList numbers;
  for (int i = 1; i <= 9; ++i) numbers << QString::number(i);
  // The controls exist by now; the lists are filled before the base shows the record.
  FillDropList(this, IDC_PTZ_CHANNEL, channels);
  // The fourth item repeats the first text.
  QStringList actions = LoadStrings(IDS_PTZ_NO_ACTION, IDS_PTZ_CRUISE);
  // The copy of the first text is appended as a fourth item.
  actions << actions.value(0);
  FillDropList(this, IDC_PTZ_ACTION, actions);
  FillDropList(this, IDC_PTZ_NUMBER, numbers);
  // The alarm section has no place for an input's PTZ linkage: the NVR never
  // gets it, so the lists show the record and cannot be changed.
  EnableDlgItems(this, {IDC_PTZ_CHANNEL, IDC_PTZ_ACTION, IDC_PTZ_NUMBER}, false);
  // The lists are filled above before the base runs, because the base's call to ShowMore selects
  // record values in them.
  return CLinkSetBase::OnInitDialog();
}

LinkageFields CDlgLinkSet::Fields() { return {&m_pRecord->trigger, &m_pRecord->ChnNum, &m_pRecord->ChnArray}; }

void CDlgLinkSet::ShowMore() {
  // The record's values are used directly as item indexes of the lists filled in OnInitDialog.
  SetCurSel(this, IDC_PTZ_CHANNEL, m_pRecord->PtzChannel);
  SetCurSel(this, IDC_PTZ_ACTION, m_pRecord->PtzAction);
  SetCurSel(this, IDC_PTZ_NUMBER, m_pRecord->PtzNumber);
}

CChannelLinkSet::CChannelLinkSet(UINT idd, bool channels, QWidget* parent)
    : CLinkSetBase(idd, ChannelIds(channels), parent) {}

LinkageFields CChannelLinkSet::Fields() { return {&m_pRecord->trigger, &m_pRecord->ChnNum, &m_pRecord->ChnArray}; }
