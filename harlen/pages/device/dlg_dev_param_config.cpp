/*
 * Shows and edits the NVR's device parameters and its daylight-saving rule, stores them in place
 * in the global records, and sets the NVR's clock. OnInitDialog fills the drop lists and swaps the
 * two hour edits for spin boxes. It wires each control so that every user change is stored at once
 * into g_SystemParam or g_CommonCfg. BindNotRead ties each control to its field, so that a field
 * the NVR did not send is shown as not read. FillFromConfig shows the records and needs the spin
 * boxes that OnInitDialog creates. A one-second timer keeps a label on the local clock, and the
 * apply button sends the picked time and zone to the NVR over the main window's link.
 */
#include "harlen/pages/device/dlg_dev_param_config.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdlib>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/common/page_text.h"
#include "harlen/pages/device/device_time.h"

namespace {

// The longest text each edit takes; nine digits keep the ID below 999,999,999, within an int.
constexpr int kNameChars = 63;
constexpr int kIdChars = 9;
constexpr int kSerialChars = 19;

// Items "1" to "12", so item index + 1 is the month the NVR stores.
QStringList Months() {
  QStringList items;
  for (int month = 1; month <= 12; ++month) items << QString::number(month);
  return items;
}

// The daylight-saving controls that the enable box switches.
constexpr std::initializer_list<int> kSummerControls = {
    CDlgDevParamConfig::IDC_COMBO_START_MONTH,   CDlgDevParamConfig::IDC_COMBO_START_WEEK,
    CDlgDevParamConfig::IDC_COMBO_START_WEEKDAY, CDlgDevParamConfig::IDC_EDIT_START_HOUR,
    CDlgDevParamConfig::IDC_COMBO_END_MONTH,     CDlgDevParamConfig::IDC_COMBO_END_WEEK,
    CDlgDevParamConfig::IDC_COMBO_END_WEEKDAY,   CDlgDevParamConfig::IDC_EDIT_END_HOUR,
    CDlgDevParamConfig::IDC_COMBO_OFFSET};

// Does nothing when the control with this id is not a QLineEdit.
void SetText(const CWnd* wnd, int id, const QString& text) {
  if (auto* edit = DlgItem<QLineEdit>(wnd, id)) edit->setText(text);
}

}  // namespace

BOOL CDlgDevParamConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  FillDropList(this, IDC_COMBO_CYCLE, LoadStrings(IDS_CYCLE_STOP, IDS_CYCLE_STOP + 1));
  FillDropList(this, IDC_COMBO_PANEL,
               {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("05"), QStringLiteral("mini")});
  FillDropList(this, IDC_COMBO_RS485, LoadStrings(IDS_RS485_PTZ, IDS_RS485_PTZ + 1));
  // Item 0 is the by-camera mode and the resolutions follow; the item index is stored as
  // devicecfg.mode as it stands.
  FillDropList(this, IDC_COMBO_MODE,
               QStringList{harlenres::LoadString(IDS_MODE_BY_CAMERA), QStringLiteral("720P"), QStringLiteral("960P"),
                           QStringLiteral("1080P")});
  FillDropList(this, IDC_COMBO_ZONE, LoadStrings(IDS_ZONE_WEST_12, IDS_ZONE_EAST_12));
  for (int id : {IDC_COMBO_START_MONTH, IDC_COMBO_END_MONTH}) FillDropList(this, id, Months());
  for (int id : {IDC_COMBO_START_WEEK, IDC_COMBO_END_WEEK})
    FillDropList(this, id, LoadStrings(IDS_WEEK_FIRST, IDS_WEEK_LAST));
  for (int id : {IDC_COMBO_START_WEEKDAY, IDC_COMBO_END_WEEKDAY}) {
    FillDropList(this, id, LoadStrings(IDS_WEEKDAY_SUNDAY, IDS_WEEKDAY_SATURDAY));
  }
  FillDropList(this, IDC_COMBO_OFFSET, LoadStrings(IDS_OFFSET_30, IDS_OFFSET_120));

  // Both hours are hours of the day, as the NVR counts them.
  m_pStartHour = ReplaceDlgItem(IDC_EDIT_START_HOUR, new QSpinBox());
  // The range keeps an hour from 0 to 23 both when typed and when shown.
  m_pStartHour->setRange(0, 23);
  m_pEndHour = ReplaceDlgItem(IDC_EDIT_END_HOUR, new QSpinBox());
  m_pEndHour->setRange(0, 23);
  // Each spin box stores its hour into its own point, start or end, on every change.
  QObject::connect(m_pStartHour, &QSpinBox::valueChanged, this, [this] { OnHourChanged(true); });
  QObject::connect(m_pEndHour, &QSpinBox::valueChanged, this, [this] { OnHourChanged(false); });

  if (auto* name = DlgItem<QLineEdit>(this, IDC_EDIT_NAME)) {
    name->setMaxLength(kNameChars);
    QObject::connect(name, &QLineEdit::textEdited, this,
                     [name] { StoreFieldQText(g_SystemParam.devicecfg.name, name->text()); });
  }
  if (auto* id = DlgItem<QLineEdit>(this, IDC_EDIT_ID)) {
    id->setMaxLength(kIdChars);
    QObject::connect(id, &QLineEdit::textEdited, this, [id] {
      // atoi gives 0 for text that does not start with digits, so an emptied edit stores ID 0.
      StoreRead(g_SystemParam, g_SystemParam.devicecfg.id, std::atoi(QTextAnsi(id->text()).c_str()));
    });
  }
  if (auto* serial = DlgItem<QLineEdit>(this, IDC_EDIT_SERIAL)) serial->setMaxLength(kSerialChars);
  // These fields are only shown: no handler stores them back.
  SetDlgItemsReadOnly(this, {IDC_EDIT_SERIAL, IDC_EDIT_CHANNELS, IDC_EDIT_ALARMIN, IDC_EDIT_ALARMOUT, IDC_EDIT_DISKS,
                             IDC_EDIT_MAINVER, IDC_EDIT_HWVER});
  m_pPicker = DlgItem<QDateTimeEdit>(this, IDC_PICKER);
  if (m_pPicker != nullptr) {
    m_pPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Shows the local time until ShowDeviceTime puts in the NVR's time.
    m_pPicker->setDateTime(QDateTime::currentDateTime());
  }
  for (int id : {IDC_COMBO_MODE, IDC_COMBO_START_MONTH, IDC_COMBO_START_WEEK, IDC_COMBO_START_WEEKDAY,
                 IDC_COMBO_END_MONTH, IDC_COMBO_END_WEEK, IDC_COMBO_END_WEEKDAY, IDC_COMBO_OFFSET}) {
    if (auto* list = DlgItem<QComboBox>(this, id)) {
      // The hour spin boxes are not in this list; OnHourChanged stores them.
      QObject::connect(list, &QComboBox::currentIndexChanged, this, [this, id] { OnListChanged(id); });
    }
  }
  // Cyclic recording, panel version and RS485 use: no record holds them.
  ShowUnbound(this, {IDC_COMBO_CYCLE, IDC_COMBO_PANEL, IDC_COMBO_RS485});
  OnClicked(IDC_CHECK_DST, [this] { OnSummerTimeClicked(); });
  OnClicked(IDC_CHECK_IPCTIME, [this] {
    // The box stores 1 or 0 into the common section, not the system one.
    StoreRead(g_CommonCfg, g_CommonCfg.setipctime, IsDlgButtonChecked(this, IDC_CHECK_IPCTIME) ? 1 : 0);
  });
  OnClicked(IDC_BTN_APPLY, [this] { OnApply(); });
  // Runs after every control exists and has been replaced, so the bindings reach the final
  // widgets.
  BindNotRead();
  ShowClock();
  // OnTimer refreshes the clock label every 1000 ms; any other timer id goes to the base page.
  SetTimer(kClockTimer, 1000);
  return TRUE;
}

// What each control shows of the NVR's configuration, field by field, so
// that a field the NVR did not send in a form its rule takes is shown so.
void CDlgDevParamConfig::BindNotRead() {
  const SystemParam& system = g_SystemParam;
  const DeviceCfg& device = system.devicecfg;
  // Every binding below is of the system section except the last, which is of the common section.
  constexpr int kSystem = NVR_SECTION_SYSTEMPARAM;
  m_notRead.BindField(kSystem, system, device.name, {IDC_EDIT_NAME});
  m_notRead.BindField(kSystem, system, device.id, {IDC_EDIT_ID});
  m_notRead.BindField(kSystem, system, device.serial, {IDC_EDIT_SERIAL});
  m_notRead.BindField(kSystem, system, device.channelnum, {IDC_EDIT_CHANNELS});
  m_notRead.BindField(kSystem, system, device.alarmin, {IDC_EDIT_ALARMIN});
  m_notRead.BindField(kSystem, system, device.alarmout, {IDC_EDIT_ALARMOUT});
  m_notRead.BindField(kSystem, system, device.hdnum, {IDC_EDIT_DISKS});
  m_notRead.BindField(kSystem, system, device.mode, {IDC_COMBO_MODE});
  m_notRead.BindField(kSystem, system, system.systeminfo.mainver, {IDC_EDIT_MAINVER});
  m_notRead.BindField(kSystem, system, system.systeminfo.hwver, {IDC_EDIT_HWVER});
  const SummerTime& summer = system.summerTime;
  m_notRead.BindField(kSystem, system, summer.enable, {IDC_CHECK_DST});
  m_notRead.BindField(kSystem, system, summer.offset, {IDC_COMBO_OFFSET});
  m_notRead.BindField(kSystem, system, summer.start.month, {IDC_COMBO_START_MONTH});
  m_notRead.BindField(kSystem, system, summer.start.week, {IDC_COMBO_START_WEEK});
  m_notRead.BindField(kSystem, system, summer.start.weekday, {IDC_COMBO_START_WEEKDAY});
  m_notRead.BindField(kSystem, system, summer.start.hour, {IDC_EDIT_START_HOUR});
  m_notRead.BindField(kSystem, system, summer.end.month, {IDC_COMBO_END_MONTH});
  m_notRead.BindField(kSystem, system, summer.end.week, {IDC_COMBO_END_WEEK});
  m_notRead.BindField(kSystem, system, summer.end.weekday, {IDC_COMBO_END_WEEKDAY});
  m_notRead.BindField(kSystem, system, summer.end.hour, {IDC_EDIT_END_HOUR});
  m_notRead.BindField(NVR_SECTION_COMMON, g_CommonCfg, g_CommonCfg.setipctime, {IDC_CHECK_IPCTIME});
}

void CDlgDevParamConfig::OnTimer(UINT_PTR id) {
  if (id == kClockTimer) {
    ShowClock();
    return;
  }
  CRgbPage::OnTimer(id);
}

void CDlgDevParamConfig::ShowClock() {
  if (auto* clock = DlgItem<QLabel>(this, IDC_STATIC_CLOCK)) {
    clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  }
}

void CDlgDevParamConfig::FillFromConfig() {
  const DeviceCfg& device = g_SystemParam.devicecfg;
  SetText(this, IDC_EDIT_NAME, FieldQText(device.name));
  SetText(this, IDC_EDIT_SERIAL, FieldQText(device.serial));
  SetText(this, IDC_EDIT_ID, QString::number(device.id));
  SetText(this, IDC_EDIT_CHANNELS, QString::number(device.channelnum));
  SetText(this, IDC_EDIT_ALARMIN, QString::number(device.alarmin));
  SetText(this, IDC_EDIT_ALARMOUT, QString::number(device.alarmout));
  SetText(this, IDC_EDIT_DISKS, QString::number(device.hdnum));
  // The mode value is shown as the list item of the same index.
  SetCurSel(this, IDC_COMBO_MODE, device.mode);
  SetText(this, IDC_EDIT_MAINVER, FieldQText(g_SystemParam.systeminfo.mainver));
  SetText(this, IDC_EDIT_HWVER, FieldQText(g_SystemParam.systeminfo.hwver));

  // Copied first: every list's change handler stores into the record as it is shown.
  // The NVR counts months and weeks from 1, weekdays from 0 (Sunday): a
  // value shows as its item (a field not read as none).
  const SummerTime summer = g_SystemParam.summerTime;
  // Setting the check does not switch the daylight-saving controls; the posted click runs
  // OnSummerTimeClicked later to do that.
  CheckDlgButton(this, IDC_CHECK_DST, summer.enable != 0);
  PostClick(IDC_CHECK_DST);
  // For example, a start month of 3 selects item 2, which reads "3".
  SetCurSel(this, IDC_COMBO_START_MONTH, summer.start.month - 1);
  SetCurSel(this, IDC_COMBO_START_WEEK, summer.start.week - 1);
  SetCurSel(this, IDC_COMBO_START_WEEKDAY, summer.start.weekday);
  SetCurSel(this, IDC_COMBO_END_MONTH, summer.end.month - 1);
  SetCurSel(this, IDC_COMBO_END_WEEK, summer.end.week - 1);
  SetCurSel(this, IDC_COMBO_END_WEEKDAY, summer.end.weekday);
  SetCurSel(this, IDC_COMBO_OFFSET, summer.offset);
  {
    // Blocked so that showing the hours does not run OnHourChanged and store them back.
    const QSignalBlocker quietStart(m_pStartHour);
    const QSignalBlocker quietEnd(m_pEndHour);
    ShowSpinNumber(m_pStartHour, summer.start.hour);
    ShowSpinNumber(m_pEndHour, summer.end.hour);
  }
  // Undoes whatever the list handlers stored while the items were being selected, so that showing
  // the rule leaves the record as the NVR sent it.
  g_SystemParam.summerTime = summer;
  CheckDlgButton(this, IDC_CHECK_IPCTIME, g_CommonCfg.setipctime != 0);
}

void CDlgDevParamConfig::ShowDeviceTime(const DeviceTime& time) {
  // The zone list is indexed from kZoneIndexOfUtc, so a timezone of 0 selects item
  // kZoneIndexOfUtc.
  SetCurSel(this, IDC_COMBO_ZONE, time.timezone + kZoneIndexOfUtc);
  const QDateTime when(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
  // A date or time the NVR sent that is not valid leaves the picker showing what it showed before.
  if (m_pPicker != nullptr && when.isValid()) m_pPicker->setDateTime(when);
}

void CDlgDevParamConfig::OnSummerTimeClicked() {
  // A box shown as not read counts as checked here, so the controls stay usable.
  EnableDlgItems(this, kSummerControls, CheckedOrBlanked(this, IDC_CHECK_DST));
  // The stored flag is 1 or 0, whatever value the NVR had sent.
  StoreRead(g_SystemParam, g_SystemParam.summerTime.enable, IsDlgButtonChecked(this, IDC_CHECK_DST) ? 1 : 0);
}

// Each list stores its item as the NVR counts (a field not read is kept).
void CDlgDevParamConfig::OnListChanged(int id) {
  const int index = GetCurSel(this, id);
  // Also reached while FillFromConfig selects an item for a field that was not read.
  if (index < 0) return;  // nothing chosen: the record keeps its value
  SystemParam& system = g_SystemParam;
  SummerTime& summer = system.summerTime;
  switch (id) {
    case IDC_COMBO_MODE: StoreRead(system, system.devicecfg.mode, index); break;
    // Months and weeks are stored from 1, so item index 2 stores 3; weekdays and the offset are
    // stored as the index itself.
    case IDC_COMBO_START_MONTH: StoreRead(system, summer.start.month, index + 1); break;
    case IDC_COMBO_START_WEEK: StoreRead(system, summer.start.week, index + 1); break;
    case IDC_COMBO_START_WEEKDAY: StoreRead(system, summer.start.weekday, index); break;
    case IDC_COMBO_END_MONTH: StoreRead(system, summer.end.month, index + 1); break;
    case IDC_COMBO_END_WEEK: StoreRead(system, summer.end.week, index + 1); break;
    case IDC_COMBO_END_WEEKDAY: StoreRead(system, summer.end.weekday, index); break;
    case IDC_COMBO_OFFSET: StoreRead(system, summer.offset, index); break;
    default: break;
  }
}

void CDlgDevParamConfig::OnHourChanged(bool start) {
  SummerTimePoint& point = start ? g_SystemParam.summerTime.start : g_SystemParam.summerTime.end;
  // Stores the spin box's current value, which is always within 0 to 23.
  StoreRead(g_SystemParam, point.hour, (start ? m_pStartHour : m_pEndHour)->value());
}

void CDlgDevParamConfig::OnApply() {
  std::string text;
  const QDateTime picked = m_pPicker != nullptr ? m_pPicker->dateTime() : QDateTime();
  // When no text can be built, the user gets the message and nothing is sent.
  if (!BuildSetTimeText(picked, GetCurSel(this, IDC_COMBO_ZONE), text)) {
    HarlenMessage(this, IDS_MSG_TIME_INVALID);
    return;
  }
  // With no main window or no link, the apply button sends nothing and shows no message.
  if (CNVRMCInf* link = m_pMain != nullptr ? m_pMain->GetLink() : nullptr) {
    link->SendControl(NVRMC_CTRL_SET_TIME, text.data(), static_cast<int>(text.size()));
  }
}
