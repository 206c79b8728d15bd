// The fields the main window's pages show only in a window of their own (the
// advanced network settings, the contacts, the platforms, a user's details
// and rights, a holiday, a linkage), each made odd in every way its rule
// names (odd_fields.h), given to the fake NVR and read by the stand-alone
// window:
//   - the window the page opens shows the controls (or the cell) of that
//     field as not read: empty, disabled, said in its tooltip; no other
//     control of it is, and each shows what it shows for the well-formed
//     configuration;
//   - the window cancelled, an OK with no edit leaves the NVR as it was.
// And every field of the sections has its place: a page (where_fields_show.h),
// a window of its own here, or none, named as such.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/pages/alarm/dlg_link_set.h"
#include "harlen/pages/device/dlg_holiday_set.h"
#include "harlen/pages/network/dlg_contact.h"
#include "harlen/pages/network/dlg_manage_plt_set.h"
#include "harlen/pages/network/dlg_net_advanced.h"
#include "harlen/pages/users/dlg_user_add.h"
#include "harlen/pages/users/dlg_user_right.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "main/where_fields_show.h"
#include "nvr_config_diff.h"
#include "odd_fields.h"
#include "pages/stand_alone_window.h"
#include "platform/windows/control_id.h"
#include "support/modal_answerer.h"

namespace {

using namespace where_shown;
using odd_fields::SectionRoot;

// Opens the window of kind `Window` that `button` of `page` opens, gives it
// to `look` and cancels it; false when no such window opened.
using LookInto = bool (*)(CWnd* page, int button, const std::function<void(CRgbDialog*)>& look);

template <class Window>
bool LookIntoThe(CWnd* page, int button, const std::function<void(CRgbDialog*)>& look) {
  bool opened = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible()) return;
    timer.stop();
    opened = true;
    look(window);
    window->EndDialog(IDCANCEL);
  });
  timer.start();
  Click(page, button);
  return opened;
}

// Where a window a page opens shows a field.
struct InWindow {
  int tab;
  int button;  // the page's button that opens it
  LookInto lookInto;
  std::vector<int> ids;  // its controls that show the field, or its one list
  int cellRow = -1;      // with the list: the cell's row and column
  int cellColumn = -1;
  int pageList = 0;  // the page's list whose row the window is for, and the row
  int pageRow = -1;
};

// The six actions of a linkage window, in the section's order.
const char* const kActions[] = {"VoiceAlarm", "MonitorAlarm", "Email", "SMS", "NotifyCenter", "TriggerIO"};
const std::vector<int> kInputActionIds = {1113, 1003, 1004, 1153, 1006, 1005};
const std::vector<int> kChannelActionIds = {1144, 1145, 1146, 1153, 1147, 1148};

std::vector<int> RecordChannelBoxes() {
  std::vector<int> ids;
  for (int i = 0; i < 16; ++i) ids.push_back(CLinkSetBase::IDC_CHANNEL_FIRST + i);
  ids.push_back(CLinkSetBase::IDC_CHECK_ALL);
  return ids;
}

// Every field shown only by a window a page opens.
const std::map<std::string, InWindow>& ShownInWindows() {
  static const std::map<std::string, InWindow> shown = [] {
    std::map<std::string, InWindow> m;
    const auto on = [&m](const std::string& key, InWindow where) { m[key] = where; };
    using Advanced = CDlgNetAdvanced;
    on("network interface@upnp", {kNetwork, Net::IDC_BTN_ADVANCED, &LookIntoThe<Advanced>, {Advanced::IDC_CHECK_UPNP}});
    on("network DNS1@ipv4", {kNetwork, Net::IDC_BTN_ADVANCED, &LookIntoThe<Advanced>, {Advanced::IDC_EDIT_DNS1}});
    on("network DNS2@ipv4", {kNetwork, Net::IDC_BTN_ADVANCED, &LookIntoThe<Advanced>, {Advanced::IDC_EDIT_DNS2}});
    on("email recipient@name",
       {kNetwork, Net::IDC_BTN_CONTACTS, &LookIntoThe<CDlgContact>, {CDlgContact::IDC_LIST}, 0, 1});
    on("email recipient@email",
       {kNetwork, Net::IDC_BTN_CONTACTS, &LookIntoThe<CDlgContact>, {CDlgContact::IDC_LIST}, 0, 2});

    using Platforms = CDlgManagePltSet;
    const struct {
      const char* host;
      int check, ip, port;
    } hosts[] = {
        {"ipvs", Platforms::IDC_CHECK_IPVS, Platforms::IDC_EDIT_IPVS_IP, Platforms::IDC_EDIT_IPVS_PORT},
        {"vemo", Platforms::IDC_CHECK_VEMO, Platforms::IDC_EDIT_VEMO_IP, Platforms::IDC_EDIT_VEMO_PORT},
        {"mobile", Platforms::IDC_CHECK_MOBILE, Platforms::IDC_EDIT_MOBILE_IP, Platforms::IDC_EDIT_MOBILE_PORT}};
    for (const auto& host : hosts) {
      const std::string at = std::string("managehosts ") + host.host + "@";
      on(at + "enable", {kNetwork, Net::IDC_BTN_PLATFORM, &LookIntoThe<Platforms>, {host.check}});
      on(at + "ipv4", {kNetwork, Net::IDC_BTN_PLATFORM, &LookIntoThe<Platforms>, {host.ip}});
      on(at + "port", {kNetwork, Net::IDC_BTN_PLATFORM, &LookIntoThe<Platforms>, {host.port}});
    }

    // The first user (made one the login user may change): its details and its rights.
    const auto user = [](int button, LookInto lookInto, std::vector<int> ids) {
      return InWindow{kUsers, button, lookInto, std::move(ids), -1, -1, CDlgUserinfoConfig::IDC_LIST_USERS, 0};
    };
    const int modify = CDlgUserinfoConfig::IDC_BTN_MODIFY;
    on("usercfg user@username", user(modify, &LookIntoThe<CDlgUserAdd>, {CDlgUserAdd::IDC_EDIT_NAME}));
    on("usercfg user@password",
       user(modify, &LookIntoThe<CDlgUserAdd>, {CDlgUserAdd::IDC_EDIT_PASSWORD, CDlgUserAdd::IDC_EDIT_CONFIRM}));
    on("usercfg user@priority", user(modify, &LookIntoThe<CDlgUserAdd>, {CDlgUserAdd::IDC_COMBO_TYPE}));
    on("usercfg user@iplimit", user(modify, &LookIntoThe<CDlgUserAdd>, {CDlgUserAdd::IDC_EDIT_IP}));
    on("usercfg user@rightbit",
       user(CDlgUserinfoConfig::IDC_BTN_RIGHTS, &LookIntoThe<CDlgUserRight>,
            std::vector<int>(std::begin(CDlgUserRight::kBoxIds), std::end(CDlgUserRight::kBoxIds))));

    // A holiday of each kind, in the fixture's order: where its window shows each part.
    using Holiday = CDlgHolidaySet;
    const struct {
      const char* kind;
      int row;
      std::map<std::string, int> parts;
    } kinds[] = {{"bydate",
                  0,
                  {{"fromyear", Holiday::IDC_EDIT_FROM},
                   {"toyear", Holiday::IDC_EDIT_TO},
                   {"frommonth", Holiday::IDC_COMBO_FROM_A},
                   {"tomonth", Holiday::IDC_COMBO_TO_A},
                   {"fromday", Holiday::IDC_COMBO_FROM_B},
                   {"today", Holiday::IDC_COMBO_TO_B}}},
                 {"byweek",
                  1,
                  {{"frommonth", Holiday::IDC_EDIT_FROM},
                   {"tomonth", Holiday::IDC_EDIT_TO},
                   {"fromweek", Holiday::IDC_COMBO_FROM_A},
                   {"toweek", Holiday::IDC_COMBO_TO_A},
                   {"fromweekday", Holiday::IDC_COMBO_FROM_B},
                   {"toweekday", Holiday::IDC_COMBO_TO_B}}},
                 {"bymonth",
                  2,
                  {{"frommonth", Holiday::IDC_COMBO_FROM_A},
                   {"tomonth", Holiday::IDC_COMBO_TO_A},
                   {"fromday", Holiday::IDC_COMBO_FROM_B},
                   {"today", Holiday::IDC_COMBO_TO_B}}}};
    for (const auto& kind : kinds) {
      for (const auto& [part, id] : kind.parts) {
        on(std::string("common Holiday/period@") + part + "#" + kind.kind, {kHoliday,
                                                                            CDlgHolidayConfig::IDC_BTN_EDIT,
                                                                            &LookIntoThe<Holiday>,
                                                                            {id},
                                                                            -1,
                                                                            -1,
                                                                            CDlgHolidayConfig::IDC_LIST,
                                                                            kind.row});
      }
    }

    // The linkage of the first channel's motion detection and of the first alarm input.
    const struct {
      std::string at;
      int tab;
      int button;
      LookInto lookInto;
      const std::vector<int>& actions;
    } linkages[] = {{"AlarmLinkage IpcAlarm/AlarmEntry/ChannelEntry/", kChannel, Chan::kAlarmIds[0][2],
                     &LookIntoThe<CDlgMoveLinkSet>, kChannelActionIds},
                    {"AlarmLinkage InputAlarm/PortEntry/", kAlarm, Alarm::IDC_BTN_LINKAGE, &LookIntoThe<CDlgLinkSet>,
                     kInputActionIds}};
    for (const auto& linkage : linkages) {
      for (size_t i = 0; i < std::size(kActions); ++i) {
        on(linkage.at + "TriggerMethod@" + kActions[i],
           {linkage.tab, linkage.button, linkage.lookInto, {linkage.actions[i]}});
      }
      for (const char* a : {"ChnNum", "ChnArray"}) {
        on(linkage.at + "TriggerRecord@" + a, {linkage.tab, linkage.button, linkage.lookInto, RecordChannelBoxes()});
      }
    }
    return m;
  }();
  return shown;
}

// The fields shown nowhere: kept as read and sent back as they came.
bool ShownNowhere(const std::string& key) {
  static const std::set<std::string> fields = {
      "network interface@MTU",
      "channelcfg videocfg/channeldetail/mainstream@quality",
      "channelcfg videocfg/channeldetail/mainstream@coderatemaxtype",
      "channelcfg videocfg/channeldetail/auxstream@quality",
      "channelcfg videocfg/channeldetail/auxstream@coderatemaxtype",
      "channelcfg RecordConfig/RecordDriven/Channel@mode",  // the manual record window reads its own section
      "email @enable",
      "email @username",
      "systemparam systeminfo@compiletime",
      "systemparam systeminfo@timezone",
      "systemparam systeminfo@guiver",
      "systemparam devicecfg@supportchl",
      "systemparam devicecfg@RSystem",
      "AlarmLinkage IpcAlarm/AlarmEntry@AlarmType",
      "AlarmLinkage SysAlarm/AlarmEntry@AlarmType",
      "AlarmLinkage IpcAlarm/AlarmEntry/ChannelEntry/EnableTimeList@enable",
      "AlarmLinkage InputAlarm/PortEntry/EnableTimeList@enable",
  };
  for (const char* prefix : {"systemparam monitorcfg@", "common loglevel@"}) {
    if (key.rfind(prefix, 0) == 0) return true;
  }
  return fields.count(key) != 0;
}

// Every value a window shows, and the controls of it blanked as not read.
struct WindowShows {
  std::map<Control, std::string> values;
  std::set<int> blanked;
};

WindowShows Look(CRgbDialog* window) {
  WindowShows shows;
  for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int id = ctrlid::Of(control);
    if (id == 0) continue;
    ShownValues(control, {-1, id}, shows.values);
    if (NotReadControls::IsBlanked(control)) shows.blanked.insert(id);
  }
  return shows;
}

// The window `where` names opened from its page, looked into and cancelled.
bool OpenAndLook(const InWindow& where, const std::function<void(CRgbDialog*)>& look) {
  CRgbDialog* page = Page(where.tab);
  if (where.pageList != 0) {
    auto* list = DlgItem<QTreeWidget>(page, where.pageList);
    if (list == nullptr || list->topLevelItem(where.pageRow) == nullptr) return false;
    list->setCurrentItem(list->topLevelItem(where.pageRow));
  }
  return where.lookInto(page, where.button, look);
}

// The NVR's configuration with its first user one the login user may
// change: the administrator, the login user, moved to the end.
std::string WithAdministratorLast(const std::string& config) {
  TiXmlDocument doc;
  doc.Parse(config.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  TiXmlElement* users = SectionRoot(doc.RootElement(), "usercfg");
  TiXmlElement* first = users->FirstChildElement("user");
  users->InsertEndChild(*first);
  users->RemoveChild(first);
  return list_mutations::Printed(doc);
}

std::vector<FieldCase> FieldsInWindows() {
  std::vector<FieldCase> cases;
  for (const SectionFieldRules& section : AllSectionFieldRules()) {
    for (const FieldRule& rule : section.rules) {
      if (ShownInWindows().count(Key(section.root, rule)) != 0) cases.push_back({section.root, section.section, &rule});
    }
  }
  return cases;
}

class FieldInItsWindow : public ::testing::TestWithParam<FieldCase> {};

}  // namespace

TEST(FieldPlaces, EveryFieldIsShownOnAPageInAWindowOrNamedAsShownNowhere) {
  size_t inWindows = 0;
  for (const SectionFieldRules& section : AllSectionFieldRules()) {
    const std::string root = section.root;
    if (root == "IPCChannelParam" || root == "RecordDriven") continue;  // windows opened apart from the pages
    for (const FieldRule& rule : section.rules) {
      const std::string key = Key(section.root, rule);
      const bool shown = ShownOnPages().count(key) != 0 || ShownInWindows().count(key) != 0;
      EXPECT_NE(shown, ShownNowhere(key))
          << key << ": on a page " << ShownOnPages().count(key) << ", in a window " << ShownInWindows().count(key)
          << ", named as shown nowhere " << ShownNowhere(key);
      inWindows += ShownInWindows().count(key);
    }
  }
  EXPECT_EQ(inWindows, ShownInWindows().size()) << "a window's field that no rule reads";
}

TEST_P(FieldInItsWindow, IsShownAsNotReadAloneAndGoesBackAsTheNvrHadIt) {
  const FieldCase& c = GetParam();
  const FieldRule& rule = *c.rule;
  const InWindow& where = ShownInWindows().at(Key(c.root, rule));
  ModalAnswerer answerer;  // a message would be a save not taken whole
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  const std::string base = WithAdministratorLast(NvrWholeConfig(nvr.Port()));
  ASSERT_TRUE(GiveNvrSection(nvr.Port(), NVR_SECTION_ALL, base));
  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  WindowShows wellFormed;
  ASSERT_TRUE(OpenAndLook(where, [&](CRgbDialog* w) { wellFormed = Look(w); }));
  ASSERT_TRUE(wellFormed.blanked.empty());
  ASSERT_TRUE(window.Save());

  const std::vector<odd_fields::OddWhole> odds = odd_fields::OddWholeConfigs(base, c.root, rule);
  ASSERT_FALSE(odds.empty());
  for (const odd_fields::OddWhole& odd : odds) {
    SCOPED_TRACE(odd.name);
    ASSERT_TRUE(GiveNvrSection(nvr.Port(), NVR_SECTION_ALL, odd.text));
    const std::string start = NvrWholeConfig(nvr.Port());

    ASSERT_TRUE(window.Open());
    std::set<Control> differ;  // what shows otherwise than for the well-formed configuration
    std::set<int> expected;    // the controls blanked
    if (where.cellRow < 0) {
      expected.insert(where.ids.begin(), where.ids.end());
      for (int id : where.ids) differ.insert({-1, id});
    } else {
      differ.insert({-1, where.ids[0], where.cellRow, where.cellColumn});
    }
    const bool opened = OpenAndLook(where, [&](CRgbDialog* w) {
      const WindowShows shows = Look(w);
      for (const auto& [control, value] : wellFormed.values) {
        if (differ.count(control) != 0) continue;
        const auto now = shows.values.find(control);
        EXPECT_TRUE(now != shows.values.end() && now->second == value)
            << ::testing::PrintToString(control) << " shows " << (now != shows.values.end() ? now->second : "nothing")
            << ", not " << value;
      }
      EXPECT_EQ(shows.blanked, expected);
      for (int id : expected) {
        const QWidget* control = w->GetDlgItem(id);
        EXPECT_FALSE(control->isEnabled()) << id;
        EXPECT_EQ(control->toolTip(), harlenres::LoadString(IDS_NOT_READ)) << id;
        const auto value = shows.values.find({-1, id});
        if (value != shows.values.end()) {
          EXPECT_TRUE(value->second == "edit " || value->second == "list " || value->second == "box off")
              << id << " shows " << value->second;
        }
      }
      if (where.cellRow >= 0) {
        const auto* list = DlgItem<QTreeWidget>(w, where.ids[0]);
        const QTreeWidgetItem* row = list != nullptr ? list->topLevelItem(where.cellRow) : nullptr;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(where.cellColumn), QString());
        EXPECT_EQ(row->toolTip(where.cellColumn), harlenres::LoadString(IDS_NOT_READ));
      }
    });
    EXPECT_TRUE(opened) << "the window opens from its page";

    // The window cancelled, an OK with no edit: the NVR as it was, the odd field as it came.
    EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "") << "an OK with no edit";
    answerer.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldInItsWindow, ::testing::ValuesIn(FieldsInWindows()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return CaseName(info.param); });
