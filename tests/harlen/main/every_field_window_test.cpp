// Every field of every section the main configuration window shows, made
// odd in every way its rule names (odd_fields.h), given to the fake NVR and
// read by the stand-alone window:
//   - the control that shows the field (where a page shows it) is shown as
//     not read: empty, disabled, said in its tooltip, and the line under the
//     page names its section; no other control is;
//   - every other control shows what it shows for the well-formed configuration;
//   - an OK with no edit leaves the NVR as it was, the odd field included;
//   - an edit of another field of the section reaches the NVR, and nothing
//     else changes: the odd field goes back as the NVR had it.
// Where each field is shown is described here, apart from the pages' code.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/controls/sched_grid_ctrl.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/dlg_sys_manage_config.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/pages/alarm/dlg_alarm_config.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/device/dlg_dev_param_config.h"
#include "harlen/pages/device/dlg_holiday_config.h"
#include "harlen/pages/network/dlg_manage_plt_set.h"
#include "harlen/pages/network/dlg_net_config.h"
#include "harlen/pages/users/dlg_userinfo_config.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "nvr_config_diff.h"
#include "odd_fields.h"
#include "pages/stand_alone_window.h"
#include "platform/control_id.h"
#include "support/modal_answerer.h"
#include "support/modal_driver.h"

namespace {

using Dev = CDlgDevParamConfig;
using Net = CDlgNetConfig;
using Chan = CDlgChannelConfig;
using Param = CDlgParamConfig;
using Rec = CDlgRecParam;
using Alarm = CDlgAlarmConfig;
enum Tab { kDevice = 0, kChannel, kNetwork, kParam, kSystem, kDisk, kAlarm, kUsers, kRecord, kHoliday, kTabs };

CRgbDialog* Page(int tab) {
  g_pDlgMain->GetTab()->setCurrentIndex(tab);
  return g_pDlgMain->GetPage(tab);
}

// Where a page shows a field: controls of a tab, or a cell of a list there.
struct Shown {
  int tab;
  std::vector<int> ids;
  int cellRow = -1;  // with ids the one list: the cell's row and column
  int cellColumn = -1;
  bool subStream = false;  // shown with the video page's sub stream chosen
};

std::string Key(const char* root, const FieldRule& rule) {
  std::string key = std::string(root) + " " + rule.path + "@" + rule.attribute;
  if (rule.whenValue != nullptr) key += "#" + std::string(rule.whenValue);
  return key;
}

// Every field a page shows; those no page shows (read only, or shown by a
// window of its own) are not listed.
const std::map<std::string, Shown>& ShownOnPages() {
  static const std::map<std::string, Shown> shown = [] {
    std::map<std::string, Shown> m;
    const auto on = [&m](const std::string& key, Shown where) { m[key] = where; };
    on("network interface@cardtype", {kNetwork, {Net::IDC_COMBO_CARD}});
    on("network interface@DHCP", {kNetwork, {Net::IDC_CHECK_DHCP}});
    on("network interface@svrport", {kNetwork, {Net::IDC_EDIT_PORT}});
    on("network interface@httpport", {kNetwork, {Net::IDC_EDIT_HTTP}});
    on("network interface/IP@ipv4", {kNetwork, {Net::IDC_EDIT_IP}});
    on("network interface/MASK@ipv4", {kNetwork, {Net::IDC_EDIT_MASK}});
    on("network interface/GW@ipv4", {kNetwork, {Net::IDC_EDIT_GATEWAY}});
    for (const char* a : {"a0", "a1", "a2", "a3", "a4", "a5"}) {
      on(std::string("network interface/HW@") + a, {kNetwork, {Net::IDC_EDIT_MAC}});
    }
    on("network MULTICAST@ipv4", {kNetwork, {Net::IDC_EDIT_MULTICAST}});
    on("DDNS @enable", {kNetwork, {Net::IDC_CHECK_DDNS}});
    on("DDNS @type", {kNetwork, {Net::IDC_COMBO_DDNS_TYPE}});
    on("DDNS @domainname", {kNetwork, {Net::IDC_EDIT_DDNS_DOMAIN}});
    on("DDNS @port", {kNetwork, {Net::IDC_EDIT_DDNS_PORT}});
    on("DDNS @user", {kNetwork, {Net::IDC_EDIT_DDNS_USER}});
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

    on("usercfg user@username", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 0});
    on("usercfg user@priority", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 1});
    on("usercfg user@iplimit", {kUsers, {CDlgUserinfoConfig::IDC_LIST_USERS}, 0, 2});
    // The holidays of each kind, in the fixture's order: a date with a part not read.
    const std::pair<const char*, int> kinds[] = {{"bydate", 0}, {"byweek", 1}, {"bymonth", 2}};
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
    for (const char* stream : {"mainstream", "auxstream"}) {
      const std::string at = std::string("channelcfg videocfg/channeldetail/") + stream + "@";
      const bool sub = std::string(stream) == "auxstream";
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
    on("AlarmLinkage InputAlarm/PortEntry/EnableTimeList@sched", {kAlarm, {Alarm::IDC_BTN_ARMING}});
    on("AlarmLinkage SysAlarm/AlarmEntry@VoiceAlarm", {kAlarm, {Alarm::IDC_CHECK_VOICE}});
    on("AlarmLinkage SysAlarm/AlarmEntry@MonitorAlarm", {kAlarm, {Alarm::IDC_CHECK_MONITOR}});
    on("AlarmLinkage SysAlarm/AlarmEntry@NotifyCenter", {kAlarm, {Alarm::IDC_CHECK_CENTER}});
    on("AlarmLinkage SysAlarm/AlarmEntry@TriggerIO", {kAlarm, {Alarm::IDC_CHECK_OUTPUT}});
    return m;
  }();
  return shown;
}

struct Control {
  int tab;
  int id;
  int row = -1;  // a cell of a list: its row and column
  int column = -1;
  bool operator<(const Control& other) const {
    return std::tie(tab, id, row, column) < std::tie(other.tab, other.id, other.row, other.column);
  }
  bool operator==(const Control& other) const {
    return std::tie(tab, id, row, column) == std::tie(other.tab, other.id, other.row, other.column);
  }
};

void PrintTo(const Control& control, std::ostream* os) {
  *os << "tab " << control.tab << " control " << control.id;
  if (control.row >= 0) *os << " cell " << control.row << "," << control.column;
}

// What a control shows, as text (a list, cell by cell); nothing for controls
// that show no value of the NVR's (push buttons, the computer's clock, the
// time to set).
void ShownValues(QWidget* control, Control at, std::map<Control, std::string>& shown) {
  if (at.tab == kDevice && (at.id == Dev::IDC_STATIC_CLOCK || at.id == Dev::IDC_PICKER)) return;
  if (qobject_cast<QDateTimeEdit*>(control) != nullptr) return;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    shown[at] = "edit " + edit->text().toStdString();
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    shown[at] = "list " + list->currentText().toStdString();
  } else if (auto* number = qobject_cast<QSpinBox*>(control)) {
    shown[at] = "spin " + number->text().toStdString();
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    shown[at] = "slider " + std::to_string(slider->value());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    shown[at] = "label " + label->text().toStdString();
  } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
    if (box->isCheckable()) shown[at] = std::string("box ") + (box->isChecked() ? "on" : "off");
  } else if (auto* grid = dynamic_cast<CSchedGridCtrl*>(control)) {
    std::string cells = "grid ";
    for (int row = 0; row < kSchedDays; ++row) {
      for (int column = 1; column <= kSchedHours; ++column) cells += std::to_string(grid->GetCell(row, column));
    }
    shown[at] = cells;
  } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
    shown[at] = "rows " + std::to_string(tree->topLevelItemCount());
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
      for (int c = 0; c < tree->columnCount(); ++c) {
        shown[{at.tab, at.id, r, c}] = "cell " + tree->topLevelItem(r)->text(c).toStdString();
      }
    }
  }
}

// Every value the pages show, the video page showing its main stream.
std::map<Control, std::string> PagesShow() {
  SetCurSel(g_pDlgMain->GetPage(kParam), Param::IDC_COMBO_STREAM, Param::kMainStream);
  std::map<Control, std::string> shown;
  for (int tab = 0; tab < kTabs; ++tab) {
    CRgbDialog* page = g_pDlgMain->GetPage(tab);
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (const int id = ctrlid::Of(control); id != 0) ShownValues(control, {tab, id}, shown);
    }
  }
  return shown;
}

std::set<Control> HeldControls() {
  std::set<Control> held;
  for (int tab = 0; tab < kTabs; ++tab) {
    for (QWidget* control : g_pDlgMain->GetPage(tab)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (NotReadControls::IsHeld(control)) held.insert({tab, ctrlid::Of(control)});
    }
  }
  return held;
}

QString LineUnderThePage(int tab) {
  Page(tab);
  const auto* line = qobject_cast<const QLabel*>(g_pDlgMain->GetDlgItem(CDlgMain::IDC_STATIC_NOT_READ));
  return line != nullptr ? line->text() : QString();
}

// The element of the whole configuration that holds a section.
TiXmlElement* SectionRoot(TiXmlElement* nvr, const std::string& root) {
  for (const char* child : {"network", "DDNS", "NTP", "email", "managehosts"}) {
    if (root == child) return nvr->FirstChildElement("networkparam")->FirstChildElement(child);
  }
  return nvr->FirstChildElement(root);
}

// An edit of one field by the pages, and what it makes of the section.
struct Edit {
  const char* path;
  const char* attribute;
  std::function<void()> make;
  std::function<void(TiXmlElement* section)> expect;
};

void TypeInto(int tab, int id, const char* text) { Type(Page(tab), id, QString::fromUtf8(text)); }

std::function<void(TiXmlElement*)> Sets(const char* path, const char* attribute, const char* value) {
  return [path, attribute, value](TiXmlElement* section) {
    odd_fields::RuleElement(section, NumberRule(path, attribute, 0, 0))->SetAttribute(attribute, value);
  };
}

// Two edits of each section (another field's, whatever field is odd).
std::vector<Edit> EditsOf(const std::string& root) {
  if (root == "network") {
    return {{"interface", "svrport", [] { TypeInto(kNetwork, Net::IDC_EDIT_PORT, "40002"); },
             Sets("interface", "svrport", "40002")},
            {"interface", "httpport", [] { TypeInto(kNetwork, Net::IDC_EDIT_HTTP, "8080"); },
             Sets("interface", "httpport", "8080")}};
  }
  if (root == "DDNS") {
    return {{"", "port", [] { TypeInto(kNetwork, Net::IDC_EDIT_DDNS_PORT, "8081"); }, Sets("", "port", "8081")},
            {"", "user", [] { TypeInto(kNetwork, Net::IDC_EDIT_DDNS_USER, "ddns2"); }, Sets("", "user", "ddns2")}};
  }
  if (root == "NTP") {
    return {{"", "port", [] { TypeInto(kNetwork, Net::IDC_EDIT_NTP_PORT, "124"); }, Sets("", "port", "124")},
            {"", "server", [] { TypeInto(kNetwork, Net::IDC_EDIT_NTP_SERVER, "time.example.org"); },
             Sets("", "server", "time.example.org")}};
  }
  if (root == "email") {
    return {{"", "port", [] { TypeInto(kNetwork, Net::IDC_EDIT_MAIL_PORT, "26"); }, Sets("", "port", "26")},
            {"", "server", [] { TypeInto(kNetwork, Net::IDC_EDIT_MAIL_SERVER, "smtp2.example.com"); },
             Sets("", "server", "smtp2.example.com")}};
  }
  if (root == "managehosts") {
    const auto port = [](int id, const char* value) {
      return [id, value] {
        OnNextModal<CDlgManagePltSet>([id, value](CDlgManagePltSet* dlg) {
          Type(dlg, id, QString::fromUtf8(value));
          Click(dlg, IDOK);
        });
        Click(Page(kNetwork), Net::IDC_BTN_PLATFORM);
      };
    };
    return {{"ipvs", "port", port(CDlgManagePltSet::IDC_EDIT_IPVS_PORT, "5061"), Sets("ipvs", "port", "5061")},
            {"mobile", "port", port(CDlgManagePltSet::IDC_EDIT_MOBILE_PORT, "7071"), Sets("mobile", "port", "7071")}};
  }
  if (root == "systemparam") {
    return {{"devicecfg", "name", [] { TypeInto(kDevice, Dev::IDC_EDIT_NAME, "Gate NVR"); },
             Sets("devicecfg", "name", "Gate NVR")},
            {"devicecfg", "id", [] { TypeInto(kDevice, Dev::IDC_EDIT_ID, "7"); }, Sets("devicecfg", "id", "7")}};
  }
  if (root == "usercfg") {
    // The third user ("guest"): neither the login user nor the administrator.
    return {{"user", "",
             [] {
               auto* list = DlgItem<QTreeWidget>(Page(kUsers), CDlgUserinfoConfig::IDC_LIST_USERS);
               list->setCurrentItem(list->topLevelItem(2));
               Click(Page(kUsers), CDlgUserinfoConfig::IDC_BTN_DELETE);
             },
             [](TiXmlElement* section) { section->RemoveChild(list_mutations::Rows(section, "user")[2]); }}};
  }
  if (root == "common") {
    return {{"setipctime", "enable", [] { Click(Page(kDevice), Dev::IDC_CHECK_IPCTIME); }, Sets("setipctime", "enable", "0")},
            {"Holiday/period", "today",
             [] {
               auto* list = DlgItem<QTreeWidget>(Page(kHoliday), CDlgHolidayConfig::IDC_LIST);
               list->setCurrentItem(list->topLevelItem(2));
               Click(Page(kHoliday), CDlgHolidayConfig::IDC_BTN_DELETE);
             },
             [](TiXmlElement* section) {
               TiXmlElement* holiday = section->FirstChildElement("Holiday");
               holiday->RemoveChild(list_mutations::Rows(holiday, "period").back());
               holiday->SetAttribute("row", 2);
             }}};
  }
  if (root == "channelcfg") {
    return {{"RecordConfig/PictureParam/Config", "interval", [] { TypeInto(kRecord, Rec::IDC_EDIT_INTERVAL, "30"); },
             Sets("RecordConfig/PictureParam/Config", "interval", "30")},
            {"displaycfg/channeldetail", "contrast",
             [] { dynamic_cast<Chan*>(Page(kChannel))->GetSpin(Chan::IDC_EDIT_CONTRAST)->setValue(99); },
             Sets("displaycfg/channeldetail", "contrast", "99")}};
  }
  if (root == "AlarmLinkage") {
    return {{"SysAlarm/AlarmEntry", "MonitorAlarm", [] { Click(Page(kAlarm), Alarm::IDC_CHECK_MONITOR); },
             Sets("SysAlarm/AlarmEntry", "MonitorAlarm", "0")},
            {"InputAlarm/PortEntry", "Enable", [] { Click(Page(kAlarm), Alarm::IDC_CHECK_HANDLE); },
             Sets("InputAlarm/PortEntry", "Enable", "0")}};
  }
  return {};  // systemmanage: never sent
}

// The rules of the sections the main window reads, each a case.
struct FieldCase {
  const char* root;
  int section;
  const FieldRule* rule;
};

std::vector<FieldCase> MainWindowFields() {
  std::vector<FieldCase> cases;
  for (const SectionFieldRules& section : AllSectionFieldRules()) {
    const std::string root = section.root;
    if (root == "IPCChannelParam" || root == "RecordDriven") continue;  // windows of their own
    for (const FieldRule& rule : section.rules) cases.push_back({section.root, section.section, &rule});
  }
  return cases;
}

std::string CaseName(const FieldCase& c) {
  std::string name = std::string(c.root) + "_" + c.rule->path + "_" + c.rule->attribute;
  if (c.rule->whenValue != nullptr) name += std::string("_") + c.rule->whenValue;
  for (char& ch : name) {
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class EveryFieldInTheWindow : public ::testing::TestWithParam<FieldCase> {};

}  // namespace

TEST_P(EveryFieldInTheWindow, IsShownAsNotReadAloneAndGoesBackAsTheNvrHadIt) {
  const FieldCase& c = GetParam();
  const FieldRule& rule = *c.rule;
  const auto where = ShownOnPages().find(Key(c.root, rule));
  ModalAnswerer answerer;  // a message would be a save not taken whole
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  const std::string base = NvrWholeConfig(nvr.Port());
  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  const std::map<Control, std::string> wellFormed = PagesShow();
  ASSERT_TRUE(HeldControls().empty());
  ASSERT_TRUE(window.Save());

  TiXmlDocument baseDoc;
  baseDoc.Parse(base.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* element = odd_fields::RuleElement(SectionRoot(baseDoc.RootElement(), c.root), rule);
  ASSERT_NE(element, nullptr);
  for (const odd_fields::OddForm& form : odd_fields::OddForms(rule, element)) {
    SCOPED_TRACE(form.name);
    TiXmlDocument odd;
    odd.Parse(base.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlElement* at = odd_fields::RuleElement(SectionRoot(odd.RootElement(), c.root), rule);
    if (form.value.has_value()) {
      at->SetAttribute(rule.attribute, form.value->c_str());
    } else {
      at->RemoveAttribute(rule.attribute);
    }
    ASSERT_TRUE(GiveNvrSection(nvr.Port(), NVR_SECTION_ALL, list_mutations::Printed(odd)));
    const std::string start = NvrWholeConfig(nvr.Port());

    // Shown as not read where a page shows it, alone; the rest as sent.
    ASSERT_TRUE(window.Open());
    std::set<Control> expected;  // the controls held
    std::set<Control> differ;    // those that show otherwise than for the well-formed configuration
    if (where != ShownOnPages().end() && where->second.cellRow < 0) {
      for (int id : where->second.ids) expected.insert({where->second.tab, id});
      differ = expected;
    } else if (where != ShownOnPages().end()) {
      differ.insert({where->second.tab, where->second.ids[0], where->second.cellRow, where->second.cellColumn});
    }
    const std::map<Control, std::string> shown = PagesShow();
    for (const auto& [control, value] : wellFormed) {
      if (differ.count(control) != 0) continue;
      const auto now = shown.find(control);
      EXPECT_TRUE(now != shown.end() && now->second == value)
          << ::testing::PrintToString(control) << " shows " << (now != shown.end() ? now->second : "nothing")
          << ", not " << value;
    }
    if (where != ShownOnPages().end() && where->second.subStream) {
      SetCurSel(Page(kParam), Param::IDC_COMBO_STREAM, Param::kSubStream);
    }
    EXPECT_EQ(HeldControls(), expected);
    for (const Control& control : expected) {
      const QWidget* widget = g_pDlgMain->GetPage(control.tab)->GetDlgItem(control.id);
      EXPECT_FALSE(widget->isEnabled()) << control.id;
      EXPECT_EQ(widget->toolTip(), harlenres::LoadString(IDS_NOT_READ)) << control.id;
    }
    if (where != ShownOnPages().end() && where->second.cellRow >= 0) {
      const auto* list = DlgItem<QTreeWidget>(g_pDlgMain->GetPage(where->second.tab), where->second.ids[0]);
      const QTreeWidgetItem* row = list->topLevelItem(where->second.cellRow);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->text(where->second.cellColumn), QString());
      EXPECT_EQ(row->toolTip(where->second.cellColumn), harlenres::LoadString(IDS_NOT_READ));
    }
    if (where != ShownOnPages().end() && c.section >= 0) {
      const QString line = LineUnderThePage(where->second.tab);
      EXPECT_TRUE(line.contains(harlenres::LoadString(IDS_MSG_FIELDS_NOT_READ) + QLatin1Char(' ') +
                                SectionNamesText({c.section})))
          << line.toStdString();
    }
    SetCurSel(Page(kParam), Param::IDC_COMBO_STREAM, Param::kMainStream);

    // OK with no edit: the NVR as it was, the odd field as it came.
    EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "") << "an OK with no edit";

    // An edit of another field reaches the NVR, and nothing else changes.
    const std::vector<Edit> edits = EditsOf(c.root);
    if (edits.empty()) continue;
    const Edit* edit = &edits[0];
    if (edits.size() > 1 && std::string(edit->path) == rule.path && std::string(edit->attribute) == rule.attribute) {
      edit = &edits[1];
    }
    ASSERT_TRUE(window.Open());
    answerer.AnswerMessage(QMessageBox::Yes);  // a deletion asks first
    edit->make();
    EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
    edit->expect(SectionRoot(odd.RootElement(), c.root));
    EXPECT_EQ(SectionsThatDiffer(list_mutations::Printed(odd), NvrWholeConfig(nvr.Port())), "")
        << "the edit reached the NVR, and nothing else changed";
    answerer.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, EveryFieldInTheWindow, ::testing::ValuesIn(MainWindowFields()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return CaseName(info.param); });
