#include "harlen/pages/channels/dlg_channel_config.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/alarm/dlg_arming_time.h"
#include "harlen/pages/alarm/dlg_link_set.h"
#include "harlen/pages/channels/channel_tree.h"
#include "harlen/pages/common/copy_to_rule.h"
#include "harlen/pages/common/dlg_copy_to.h"
#include "harlen/pages/common/page_text.h"

namespace {

constexpr int kTitleChars = 31;
constexpr int kDefaultPicture = 128;
constexpr int kPictureIds[4] = {CDlgChannelConfig::IDC_EDIT_BRIGHTNESS, CDlgChannelConfig::IDC_EDIT_CONTRAST,
                                CDlgChannelConfig::IDC_EDIT_SATURATION, CDlgChannelConfig::IDC_EDIT_CHROMA};

uint8_t ChannelDisplay::*const kPictureFields[4] = {&ChannelDisplay::brightness, &ChannelDisplay::contrast,
                                                    &ChannelDisplay::saturation, &ChannelDisplay::chroma};

}  // namespace

const int CDlgChannelConfig::kAlarmIds[kAlarmTypes][4] = {{IDC_CHECK_MOTION, 1026, 1027, 1028},
                                                          {IDC_CHECK_VIDEOLOSS, 1029, 1030, 1031},
                                                          {IDC_CHECK_OCCLUSION, 1033, 1034, 1035}};

BOOL CDlgChannelConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  m_pTree = DlgItem<QTreeWidget>(this, IDC_TREE);
  SetUpChannelTree(m_pTree, this, [this] { ShowChannel(); });
  for (int i = 0; i < 4; ++i) {
    // The edit and its spin are one control here: a spin box in the edit's place.
    auto* spin = ReplaceDlgItem(kPictureIds[i], new QSpinBox());
    spin->setRange(0, 255);
    m_pSpins[i] = spin;
    const int id = kPictureIds[i];
    QObject::connect(spin, &QSpinBox::valueChanged, this, [this, id] { OnPictureChanged(id); });
  }
  for (int id : {IDC_EDIT_TITLE1, IDC_EDIT_TITLE2}) {
    if (auto* edit = DlgItem<QLineEdit>(this, id)) {
      edit->setMaxLength(kTitleChars);
      QObject::connect(edit, &QLineEdit::textEdited, this, [this, id] { OnTitleChanged(id); });
    }
  }
  for (int id : {IDC_CHECK_DISPLAY, IDC_CHECK_DATE, IDC_CHECK_TITLE1, IDC_CHECK_TITLE2}) {
    OnClicked(id, [this, id] { OnDisplayFlag(id); });
  }
  OnClicked(IDC_BTN_DEFAULT, [this] { OnDefaultPicture(); });
  for (int type = 0; type < kAlarmTypes; ++type) {
    OnClicked(kAlarmIds[type][0], [this, type] { OnAlarmEnable(type); });
    OnClicked(kAlarmIds[type][1], [this, type] { OnArmingTime(type); });
    OnClicked(kAlarmIds[type][2], [this, type] { OnLinkage(type); });
    OnClicked(kAlarmIds[type][3], [this, type] { OnCopyTo(type); });
  }
  BindNotRead();
  return TRUE;
}

// What each control shows of the channel shown, field by field, so that a
// field the NVR did not send in a form its rule takes is shown so. A
// channel's display is switched on here even where the NVR sent no row: not
// while the channel section is not read. The camera alarms are those of the
// alarm section, which may come without them.
void CDlgChannelConfig::BindNotRead() {
  m_notRead.BindSection(NVR_SECTION_CHANNELCFG, {IDC_CHECK_DISPLAY});
  const auto display = [this](std::initializer_list<int> ids, auto field) {
    m_notRead.BindWhen(NVR_SECTION_CHANNELCFG, ids, [this, field] {
      const ChannelDisplay* row = CurrentDisplay();
      return row != nullptr && row->loaded != 0 && IsUnread(g_ChannelCfg, row->*field);
    });
  };
  display({IDC_CHECK_DATE}, &ChannelDisplay::timedisplay);
  display({IDC_CHECK_TITLE1}, &ChannelDisplay::name1enable);
  display({IDC_CHECK_TITLE2}, &ChannelDisplay::name2enable);
  display({IDC_EDIT_TITLE1}, &ChannelDisplay::name1);
  display({IDC_EDIT_TITLE2}, &ChannelDisplay::name2);
  for (int i = 0; i < 4; ++i) display({kPictureIds[i]}, kPictureFields[i]);
  for (int type = 0; type < kAlarmTypes; ++type) {
    const int* ids = kAlarmIds[type];
    m_notRead.BindField(NVR_SECTION_ALARMLINKAGE, g_AlarmLinkage, g_AlarmLinkage.ipcAlarm,
                        {ids[0], ids[1], ids[2], ids[3]});
    m_notRead.BindWhen(NVR_SECTION_ALARMLINKAGE, {ids[0]}, [this, type] {
      const AlarmChannelEntry* entry = CurrentAlarm(type);
      return entry != nullptr && IsUnread(g_AlarmLinkage, entry->Enable);
    });
    m_notRead.BindWhen(NVR_SECTION_ALARMLINKAGE, {ids[1]}, [this, type] {
      const AlarmChannelEntry* entry = CurrentAlarm(type);
      return entry != nullptr && IsUnread(g_AlarmLinkage, entry->arming);
    });
  }
}

QSpinBox* CDlgChannelConfig::GetSpin(int editId) const {
  for (int i = 0; i < 4; ++i) {
    if (kPictureIds[i] == editId) return m_pSpins[i];
  }
  return nullptr;
}

void CDlgChannelConfig::FillFromConfig() {
  // Every channel of the NVR, whether its display row is there or not.
  FillChannelTree(m_pTree, [](int channel) { return channel < g_nNvrChannels; });
}

int CDlgChannelConfig::CurrentChannel() const { return SelectedChannel(m_pTree); }

ChannelDisplay* CDlgChannelConfig::CurrentDisplay() const {
  const int channel = CurrentChannel();
  return channel >= 0 ? &g_ChannelCfg.display[channel] : nullptr;
}

AlarmChannelEntry* CDlgChannelConfig::CurrentAlarm(int type) const {
  const int channel = CurrentChannel();
  IpcAlarmEntry& alarm = g_AlarmLinkage.ipcAlarm[type];
  if (channel < 0 || type >= g_AlarmLinkage.ipcAlarmCount || channel >= alarm.channelCount) return nullptr;
  return &alarm.channels[channel];
}

void CDlgChannelConfig::ShowChannel() {
  const int channel = CurrentChannel();
  if (channel < 0) return;
  const ChannelDisplay& display = g_ChannelCfg.display[channel];
  CheckDlgButton(this, IDC_CHECK_DISPLAY, display.loaded != 0);
  ShowDisplay(display);
  EnableDisplay();
  for (int id : {IDC_CHECK_DISPLAY, IDC_CHECK_DATE, IDC_CHECK_TITLE1, IDC_CHECK_TITLE2}) PostClick(id);
  for (int type = 0; type < kAlarmTypes; ++type) {
    const AlarmChannelEntry* entry = CurrentAlarm(type);
    CheckDlgButton(this, kAlarmIds[type][0], entry != nullptr && entry->Enable != 0);
    EnableDlgItems(this, {kAlarmIds[type][0]}, entry != nullptr);
    PostClick(kAlarmIds[type][0]);
  }
  m_notRead.BlankUnreadAgain(this);
}

// The display settings of a row, the display box aside; a channel without
// a row shows nothing in them.
void CDlgChannelConfig::ShowDisplay(const ChannelDisplay& display) {
  if (display.loaded == 0) {
    for (int id : {IDC_CHECK_DATE, IDC_CHECK_TITLE1, IDC_CHECK_TITLE2, IDC_EDIT_TITLE1, IDC_EDIT_TITLE2}) {
      NotReadControls::ShowNothing(GetDlgItem(id));
    }
    for (QSpinBox* spin : m_pSpins) NotReadControls::ShowNothing(spin);
    return;
  }
  CheckDlgButton(this, IDC_CHECK_DATE, display.timedisplay != 0);
  CheckDlgButton(this, IDC_CHECK_TITLE1, display.name1enable != 0);
  CheckDlgButton(this, IDC_CHECK_TITLE2, display.name2enable != 0);
  if (auto* edit = DlgItem<QLineEdit>(this, IDC_EDIT_TITLE1)) edit->setText(FieldQText(display.name1));
  if (auto* edit = DlgItem<QLineEdit>(this, IDC_EDIT_TITLE2)) edit->setText(FieldQText(display.name2));
  const ChannelDisplay shown = display;  // the spins' change handlers store as they are set
  for (int i = 0; i < 4; ++i) ShowSpinNumber(m_pSpins[i], shown.*kPictureFields[i]);
}

// A display switched off has no row to write its settings into: they are
// disabled with it. A title's text follows its own box as well (a box not
// read leaves its title usable).
void CDlgChannelConfig::EnableDisplay() {
  const bool on = IsDlgButtonChecked(this, IDC_CHECK_DISPLAY);
  EnableDlgItems(this, {IDC_CHECK_DATE, IDC_CHECK_TITLE1, IDC_CHECK_TITLE2, IDC_BTN_DEFAULT}, on);
  for (QSpinBox* spin : m_pSpins) {
    if (spin != nullptr) spin->setEnabled(on);
  }
  EnableDlgItems(this, {IDC_EDIT_TITLE1}, on && CheckedOrBlanked(this, IDC_CHECK_TITLE1));
  EnableDlgItems(this, {IDC_EDIT_TITLE2}, on && CheckedOrBlanked(this, IDC_CHECK_TITLE2));
}

void CDlgChannelConfig::OnDisplayFlag(int id) {
  const bool checked = IsDlgButtonChecked(this, id);
  ChannelDisplay* display = CurrentDisplay();
  if (display != nullptr && id == IDC_CHECK_DISPLAY && (display->loaded != 0) != checked) {
    // A channel that never had a display row starts from the defaults; one
    // switched on again, from what it had.
    if (checked && display->id == 0) DefaultDisplayRow(*display, static_cast<unsigned>(CurrentChannel() + 1));
    display->loaded = checked ? 1 : 0;
    ShowDisplay(*display);
    m_notRead.BlankUnreadAgain(this);
  }
  EnableDisplay();
  if (display == nullptr) return;
  const uint8_t value = checked ? 1 : 0;
  switch (id) {
    case IDC_CHECK_DISPLAY: break;
    case IDC_CHECK_DATE: StoreRead(g_ChannelCfg, display->timedisplay, value); break;
    case IDC_CHECK_TITLE1: StoreRead(g_ChannelCfg, display->name1enable, value); break;
    case IDC_CHECK_TITLE2: StoreRead(g_ChannelCfg, display->name2enable, value); break;
    default: break;
  }
}

void CDlgChannelConfig::OnTitleChanged(int id) {
  ChannelDisplay* display = CurrentDisplay();
  auto* edit = DlgItem<QLineEdit>(this, id);
  if (display == nullptr || edit == nullptr) return;
  StoreFieldQText(id == IDC_EDIT_TITLE1 ? display->name1 : display->name2, edit->text());
}

void CDlgChannelConfig::OnPictureChanged(int id) {
  ChannelDisplay* display = CurrentDisplay();
  if (display == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    if (kPictureIds[i] == id && m_pSpins[i] != nullptr) {
      StoreRead(g_ChannelCfg, display->*kPictureFields[i], m_pSpins[i]->value());
    }
  }
}

// The values not read stay as the NVR has them, shown as not read.
void CDlgChannelConfig::OnDefaultPicture() {
  for (QSpinBox* spin : m_pSpins) {
    if (spin != nullptr && !NotReadControls::IsBlanked(spin))
      ShowSpinNumber(spin, kDefaultPicture);  // its change handler stores it
  }
}

void CDlgChannelConfig::OnAlarmEnable(int type) {
  AlarmChannelEntry* entry = CurrentAlarm(type);
  const bool on = entry != nullptr && CheckedOrBlanked(this, kAlarmIds[type][0]);
  EnableDlgItems(this, {kAlarmIds[type][1], kAlarmIds[type][2], kAlarmIds[type][3]}, on);
  if (entry != nullptr) StoreRead(g_AlarmLinkage, entry->Enable, IsDlgButtonChecked(this, kAlarmIds[type][0]) ? 1 : 0);
}

void CDlgChannelConfig::OnArmingTime(int type) {
  AlarmChannelEntry* entry = CurrentAlarm(type);
  if (entry != nullptr && !IsUnread(g_AlarmLinkage, entry->arming)) EditArmingTime(this, entry->arming);
}

void CDlgChannelConfig::OnLinkage(int type) {
  AlarmChannelEntry* entry = CurrentAlarm(type);
  if (entry == nullptr) return;
  if (type == 0) {
    CDlgMoveLinkSet dlg(this);
    dlg.SetRecord(entry);
    dlg.SetOwner(g_AlarmLinkage);
    dlg.DoModal();
  } else {
    CDlgVideoLinkSet dlg(this);
    dlg.SetRecord(entry);
    dlg.SetOwner(g_AlarmLinkage);
    dlg.DoModal();
  }
}

void CDlgChannelConfig::OnCopyTo(int type) {
  if (CurrentAlarm(type) == nullptr) return;
  // The channels the alarm's list holds: a copy to any other would go nowhere.
  IpcAlarmEntry& alarm = g_AlarmLinkage.ipcAlarm[type];
  const int held = std::min<int>(alarm.channelCount, kIpcAlarmChannels);
  int32_t flags[CDlgCopyTo::kBoxes] = {};
  CDlgCopyTo dlg(this);
  dlg.SetResult(flags);
  dlg.SetVisibleCount(held);
  if (dlg.DoModal() == IDOK) CopyReadToTicked(g_AlarmLinkage, alarm.channels, held, CurrentChannel(), flags);
}
