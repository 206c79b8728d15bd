// Where the stand-alone main window shows each field of the sections: the
// controls of its pages (and cells of their lists) that show it, and what
// a control shows, as text, for comparing one reading with another.
// Described here, apart from the pages' code.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harlen/link/controls/sched_grid_ctrl.h"
#include "harlen/link/controls/tab_ctrl_ex.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/dlg_sys_manage_config.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/pages/alarm/dlg_alarm_config.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/device/dlg_dev_param_config.h"
#include "harlen/pages/device/dlg_holiday_config.h"
#include "harlen/pages/network/dlg_net_config.h"
#include "harlen/pages/users/dlg_userinfo_config.h"

namespace where_shown {

using Dev = CDlgDevParamConfig;
using Net = CDlgNetConfig;
using Chan = CDlgChannelConfig;
using Param = CDlgParamConfig;
using Rec = CDlgRecParam;
using Alarm = CDlgAlarmConfig;
// Page passes each value straight to setCurrentIndex and GetPage, so each one is used as a tab
// index. kTabs comes after the ten tabs, so it equals their count.
enum Tab { kDevice = 0, kChannel, kNetwork, kParam, kSystem, kDisk, kAlarm, kUsers, kRecord, kHoliday, kTabs };

// Selects the tab before fetching its page, so the page handed back is the one the main window has
// current.
inline CRgbDialog* Page(int tab) {
  g_pDlgMain->GetTab()->setCurrentIndex(tab);
  return g_pDlgMain->GetPage(tab);
}

// Where a page shows a field: controls of a tab, or a cell of a list there.
struct Shown {
  // One of the Tab values; Page takes it to reach the controls.
  int tab;
  // More than one id when a field shows in several controls, such as a password edit and its
  // confirmation, a slider and its label, or a grid with its all-day check box and list.
  std::vector<int> ids;
  int cellRow = -1;  // with ids the one list: the cell's row and column
  int cellColumn = -1;
  bool subStream = false;  // shown with the video page's sub stream chosen
};

// Joins root, path and attribute as "root path@attribute", adding "#whenValue" when the rule has
// one. For example, root "DDNS" with an empty path and attribute "enable" gives "DDNS @enable",
// the form of the entries below. The holiday rules, whose whenValue is "bydate", give "common
// Holiday/period@fromyear#bydate". Each key in ShownOnPages must be spelled exactly this way, or
// its field is looked up and not found.
inline std::string Key(const char* root, const FieldRule& rule) {
  std::string key = std::string(root) + " " + rule.path + "@" + rule.attribute;
  if (rule.whenValue != nullptr) key += "#" + std::string(rule.whenValue);
  return key;
}

// Every field a page shows; those no page shows (read only, or shown by a
// window of its own) are not listed.
inline const std::map<std::string, Shown>& ShownOnPages() {
  // Built once, by a lambda run at the first call; C++ makes that first initialisation of a
  // function-local static happen only once, even across threads.
  static const std::map<std::string, Shown> shown = [] {
    std::map<std::string, Shown> m;
    // Assigns with m[key], so a key given twice keeps the later place.
    const auto on = [&m](const std::string& key, Shown where) { m[key] = where; };
    on("network interface@cardtype", {kNetwork, {Net::IDC_COMBO_CARD}});
    on("network interface@DHCP", {kNetwork, {Net::IDC_CHECK_DHCP}});
    on("network interface@svrport", {kNetwork, {Net::IDC_EDIT_PORT}});
    on("network interface@httpport", {kNetwork, {Net::IDC_EDIT_HTTP}});
    on("network interface/IP@ipv4", {kNetwork, {Net::IDC_EDIT_IP}});
    on("network interface/MASK@ipv4", {kNetwork, {Net::IDC_EDIT_MASK}});
    on("network interface/GW@ipv4", {kNetwork, {Net::IDC_EDIT_GATEWAY}});
    // All six HW attributes map to the one MAC edit, so each of them is compared against that
    // edit's whole text.
    for (const char* a : {"a0", "a1", "a2", "a3", "a4", "a5"}) {
      on(std::string("network interface/HW@") + a, {kNetwork, {Net::IDC_EDIT_MAC}});
    }
    on("network MULTICAST@ipv4", {kNetwork, {Net::IDC_EDIT_MULTICAST}});
    on("DDNS @enable", {kNetwork, {Net::IDC_CHECK_DDNS}});
    on("DDNS @type", {kNetwork, {Net::IDC_COMBO_DDNS_TYPE}});
    on("DDNS @domainname", {kNetwork, {Net::IDC_EDIT_DDNS_DOMAIN}});
    on("DDNS @port", {kNetwork, {Net::IDC_EDIT_DDNS_PORT}});
    on("DDNS @user", {kNetwork, {Net::IDC_EDIT_DDNS_USER}});
    // The password is checked in both the edit and its confirmation edit.
    on("DDNS @password", {kNetwork, {Net::IDC_EDIT_DDNS_PASSWORD, Net::IDC_EDIT_DDNS_CONFIRM}});
    on("DDNS @devdomainname", {kNetwork, {Net::IDC_EDIT_DDNS_DEVDOMAIN}});
    on("NTP @enable", {kNetwork, {Net::IDC_CHECK_NTP}});
    on("NTP @server", {kNetwork, {Net::IDC_EDIT_NTP_SERVER}});
    on("NTP @port", {kNetwork, {Net::IDC_EDIT_NTP_PORT}});
    on("NTP @interval", {kNetwork, {Net::IDC_EDIT_NTP_INTERVAL}});
    on("NTP @timezone", {kNetwork, {Net::IDC_COMBO_NTP_ZONE}});
    on("email @server", {kNetwork, {Net::IDC_EDIT_MAIL_SERVER}});
    on("email @port", {kNetwork, {Net::IDC_EDIT_MAIL_PORT}});
    on("email @password", {kNetwork, {Net::IDC_EDIT_MAIL_PASSWORD, Net::IDC_EDIT_MAIL_CONFIRM}});
    on("email @ssl", {kNetwork, {Net::IDC_CHECK_SSL}});
    on("email @attach", {kNetwork, {Net::IDC_CHECK_ATTACH}});

    on("systemparam systeminfo@mainver", {kDevice, {Dev::IDC_EDIT_MAINVER}});
    on("systemparam systeminfo@hwver", {kDevice, {Dev::IDC_EDIT_HWVER}});
    on("systemparam SummerTime@enable", {kDevice, {Dev::IDC_CHECK_DST}});
    on("systemparam SummerTime@offset", {kDevice, {Dev::IDC_COMBO_OFFSET}});
    on("systemparam SummerTime/start@month", {kDevice, {Dev::IDC_COMBO_START_MONTH}});
    on("systemparam SummerTime/start@week", {kDevice, {Dev::IDC_COMBO_START_WEEK}});
    on("systemparam SummerTime/start@weekday", {kDevice, {Dev::IDC_COMBO_START_WEEKDAY}});
    on("systemparam SummerTime/start@hour", {kDevice, {Dev::IDC_EDIT_START_HOUR}});
    on("systemparam SummerTime/end@month", {kDevice, {Dev::IDC_COMBO_END_MONTH}});
    on("systemparam SummerTime/end@week", {kDevice, {Dev::IDC_COMBO_END_WEEK}});
    on("systemparam SummerTime/end@weekday", {kDevice, {Dev::IDC_COMBO_END_WEEKDAY}});
    on("systemparam SummerTime/end@hour", {kDevice, {Dev::IDC_EDIT_END_HOUR}});
    on("systemparam devicecfg@name", {kDevice, {Dev::IDC_EDIT_NAME}});
    on("systemparam devicecfg@id", {kDevice, {Dev::IDC_EDIT_ID}});
    on("systemparam devicecfg@serial", {kDevice, {Dev::IDC_EDIT_SERIAL}});
    on("systemparam devicecfg@channelnum", {kDevice, {Dev::IDC_EDIT_CHANNELS}});
    on("systemparam devicecfg@hdnum", {kDevice, {Dev::IDC_EDIT_DISKS}});
    on("systemparam devicecfg@alarmin", {kDevice, {Dev::IDC_EDIT_ALARMIN}});
    on("systemparam devicecfg@alarmout", {kDevice, {Dev::IDC_EDIT_ALARMOUT}});
    on("systemparam devicecfg@mode", {kDevice, {Dev::IDC_COMBO_MODE}});
    on("systemmanage autoreboot@mode", {kSystem, {CDlgSysManageConfig::IDC_COMBO_MAINTAIN}});

    // The cells of row 0 of the users list, in columns 0, 1 and 2, so only the first user's row is
    // matched to these fields.
    on("usercfg user@username", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 0});
    on("usercfg user@priority", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 1});
    on("usercfg user@iplimit", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 2});
    // The holidays of each kind, in the fixture's order: a date with a part not read.
    const std::pair<const char*, int> kinds[] = {{"bydate", 0}, {"byweek", 1}, {"bymonth", 2}};
    // Rows 0, 1 and 2 of the holiday list take bydate, byweek and bymonth. Every from attribute
    // shares column 2 and every to attribute shares column 3, so five fields fall on one cell.
    for (const auto& [kind, row] : kinds) {
      for (const char* a : {"fromyear", "frommonth", "fromday", "fromweek", "fromweekday"}) {
        on(std::string("common Holiday/period@") + a + "#" + kind, {kHoliday, {CDlgHolidayConfig::IDC_LIST}, row, 2});
      }
      for (const char* a : {"toyear", "tomonth", "today", "toweek", "toweekday"}) {
        on(std::string("common Holiday/period@") + a + "#" + kind, {kHoliday, {CDlgHolidayConfig::IDC_LIST}, row, 3});
      }
    }
    on("common setipctime@enable", {kDevice, {Dev::IDC_CHECK_IPCTIME}});

    const std::string display = "channelcfg displaycfg/channeldetail@";
    on(display + "name1enable", {kChannel, {Chan::IDC_CHECK_TITLE1}});
    on(display + "name1", {kChannel, {Chan::IDC_EDIT_TITLE1}});
    on(display + "name2enable", {kChannel, {Chan::IDC_CHECK_TITLE2}});
    on(display + "name2", {kChannel, {Chan::IDC_EDIT_TITLE2}});
    on(display + "timedisplay", {kChannel, {Chan::IDC_CHECK_DATE}});
    on(display + "brightness", {kChannel, {Chan::IDC_EDIT_BRIGHTNESS}});
    on(display + "contrast", {kChannel, {Chan::IDC_EDIT_CONTRAST}});
    on(display + "saturation", {kChannel, {Chan::IDC_EDIT_SATURATION}});
    on(display + "chroma", {kChannel, {Chan::IDC_EDIT_CHROMA}});
    // Both streams map to the same controls; only subStream tells them apart, and it is true just
    // for auxstream.
    for (const char* stream : {"mainstream", "auxstream"}) {
      const std::string at = std::string("channelcfg videocfg/channeldetail/") + stream + "@";
      const bool sub = std::string(stream) == "auxstream";
      // The two -1 values fill cellRow and cellColumn, because aggregate initialisation is by
      // position and subStream comes after them.
      on(at + "resolution", {kParam, {Param::IDC_COMBO_RESOLUTION}, -1, -1, sub});
      on(at + "coderatetype", {kParam, {Param::IDC_COMBO_RATE_TYPE}, -1, -1, sub});
      on(at + "framerate", {kParam, {Param::IDC_SLIDER_FPS, Param::IDC_STATIC_FPS}, -1, -1, sub});
      on(at + "coderatemax", {kParam, {Param::IDC_COMBO_RATE_LIMIT}, -1, -1, sub});
    }
    const std::string record = "channelcfg RecordConfig/RecordParam/Config@";
    on(record + "enable", {kRecord, {Rec::IDC_CHECK_RECORD}});
    on(record + "stream", {kRecord, {Rec::IDC_COMBO_REC_STREAM}});
    on(record + "cachseconds", {kRecord, {Rec::IDC_EDIT_PRERECORD}});
    on(record + "lastseconds", {kRecord, {Rec::IDC_EDIT_DURATION}});
    on(record + "expiredays", {kRecord, {Rec::IDC_EDIT_EXPIRY}});
    on(record + "audioenable", {kRecord, {Rec::IDC_CHECK_AUDIO}});
    on("channelcfg RecordConfig/RecordScheme/Config@enable", {kParam, {Param::IDC_CHECK_RECORD}});
    // The schedule is held in the grid together with the all-day check box and list.
    on("channelcfg RecordConfig/RecordScheme/Config@sched",
       {kParam, {Param::IDC_GRID, Param::IDC_CHECK_ALLDAY, Param::IDC_COMBO_ALLDAY}});
    const std::string picture = "channelcfg RecordConfig/PictureParam/Config@";
    on(picture + "enable", {kRecord, {Rec::IDC_CHECK_GRAB}});
    on(picture + "stream", {kRecord, {Rec::IDC_COMBO_GRAB_STREAM}});
    on(picture + "quality", {kRecord, {Rec::IDC_COMBO_QUALITY}});
    on(picture + "interval", {kRecord, {Rec::IDC_EDIT_INTERVAL}});
    on("channelcfg RecordConfig/PictureScheme/Config@enable", {kRecord, {Rec::IDC_CHECK_SCHEDULE}});
    on("channelcfg RecordConfig/PictureScheme/Config@sched",
       {kRecord, {Rec::IDC_GRID, Rec::IDC_CHECK_ALLDAY, Rec::IDC_COMBO_ALLDAY}});

    on("AlarmLinkage IpcAlarm/AlarmEntry/ChannelEntry@Enable", {kChannel, {Chan::IDC_CHECK_MOTION}});
    on("AlarmLinkage IpcAlarm/AlarmEntry/ChannelEntry/EnableTimeList@sched", {kChannel, {1026}});
    on("AlarmLinkage InputAlarm/PortEntry@Enable", {kAlarm, {Alarm::IDC_CHECK_HANDLE}});
    // A push button is listed here, but ShownValues records nothing for a button that is not
    // checkable, so this entry yields no shown value.
    on("AlarmLinkage InputAlarm/PortEntry/EnableTimeList@sched", {kAlarm, {Alarm::IDC_BTN_ARMING}});
    on("AlarmLinkage SysAlarm/AlarmEntry@VoiceAlarm", {kAlarm, {Alarm::IDC_CHECK_VOICE}});
    on("AlarmLinkage SysAlarm/AlarmEntry@MonitorAlarm", {kAlarm, {Alarm::IDC_CHECK_MONITOR}});
    on("AlarmLinkage SysAlarm/AlarmEntry@NotifyCenter", {kAlarm, {Alarm::IDC_CHECK_CENTER}});
    on("AlarmLinkage SysAlarm/AlarmEntry@TriggerIO", {kAlarm, {Alarm::IDC_CHECK_OUTPUT}});
    return m;
  }();
  return shown;
}

// One control, or one cell of a list, as a key of the map that ShownValues fills. row and column
// stay -1 for a whole control.
struct Control {
  int tab;
  int id;
  int row = -1;  // a cell of a list: its row and column
  int column = -1;
  // Orders by tab, then id, row and column, so that Control can serve as a std::map key.
  bool operator<(const Control& other) const {
    return std::tie(tab, id, row, column) < std::tie(other.tab, other.id, other.row, other.column);
  }
  bool operator==(const Control& other) const {
    return std::tie(tab, id, row, column) == std::tie(other.tab, other.id, other.row, other.column);
  }
};

// Found by googletest through argument-dependent lookup when a Control appears in a failure
// message.
inline void PrintTo(const Control& control, std::ostream* os) {
  *os << "tab " << control.tab << " control " << control.id;
  // Only a cell has a row of 0 or more, so a whole control prints without the cell part.
  if (control.row >= 0) *os << " cell " << control.row << "," << control.column;
}

// What a control shows, as text (a list, cell by cell); nothing for controls
// that show no value of the NVR's (push buttons, the computer's clock, the
// time to set).
inline void ShownValues(QWidget* control, Control at, std::map<Control, std::string>& shown) {
  // The device page's clock and date picker are skipped by id, whatever kind of widget they are.
  if (at.tab == kDevice && (at.id == Dev::IDC_STATIC_CLOCK || at.id == Dev::IDC_PICKER)) return;
  // Every date-time edit on any tab gives nothing.
  if (qobject_cast<QDateTimeEdit*>(control) != nullptr) return;
  // Each value starts with the kind of widget, so equal texts shown by different kinds of control
  // still compare as different.
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    shown[at] = "edit " + edit->text().toStdString();
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    shown[at] = "list " + list->currentText().toStdString();
  } else if (auto* number = qobject_cast<QSpinBox*>(control)) {
    // QSpinBox::text() includes any prefix and suffix, so those are compared as well.
    shown[at] = "spin " + number->text().toStdString();
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    shown[at] = "slider " + std::to_string(slider->value());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    shown[at] = "label " + label->text().toStdString();
  } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
    // A button that is not checkable leaves no entry at all, not an empty one.
    if (box->isCheckable()) shown[at] = std::string("box ") + (box->isChecked() ? "on" : "off");
  } else if (auto* grid = dynamic_cast<CSchedGridCtrl*>(control)) {
    std::string cells = "grid ";
    // Reads rows 0 to kSchedDays-1 and columns 1 to kSchedHours, leaving out column 0. Every
    // cell's value is appended with no separator, so two readings are equal only when each cell is
    // equal.
    for (int row = 0; row < kSchedDays; ++row) {
      for (int column = 1; column <= kSchedHours; ++column) cells += std::to_string(grid->GetCell(row, column));
    }
    shown[at] = cells;
  } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
    // The tree's own key holds only its row count. Each cell is then stored under the tree's tab
    // and id with its row and column; for example, 2 rows of 3 columns give 1 + 6 entries. These
    // keys match the cellRow and cellColumn given in ShownOnPages.
    shown[at] = "rows " + std::to_string(tree->topLevelItemCount());
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
      for (int c = 0; c < tree->columnCount(); ++c) {
        shown[{at.tab, at.id, r, c}] = "cell " + tree->topLevelItem(r)->text(c).toStdString();
      }
    }
  }
}

// A field of a section, a case of the tables.
struct FieldCase {
  // The section's root name, which is the first part of the key that Key builds.
  const char* root;
  int section;
  const FieldRule* rule;
};

// Builds a test name from root, path, attribute and any whenValue, joined by underscores. Every
// character that is not a letter or digit then becomes '_', because googletest takes only letters,
// digits and underscores in parameter names. For example, "DDNS" with an empty path and attribute
// "enable" gives "DDNS__enable".
inline std::string CaseName(const FieldCase& c) {
  std::string name = std::string(c.root) + "_" + c.rule->path + "_" + c.rule->attribute;
  if (c.rule->whenValue != nullptr) name += std::string("_") + c.rule->whenValue;
  for (char& ch : name) {
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Lets googletest print a case by the same name that CaseName builds.
inline void PrintTo(const FieldCase& c, std::ostream* os) { *os << CaseName(c); }

}  // namespace where_shown
