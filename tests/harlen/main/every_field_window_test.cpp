// Every field of every section the main configuration window shows, made
// odd in every way its rule names (odd_fields.h), given to the fake NVR and
// read by the stand-alone window:
//   - the control that shows the field (where a page shows it,
//     where_fields_show.h) is shown as not read: empty, disabled, said in its
//     tooltip, and the line under the page names its section; no other
//     control is;
//   - every other control shows what it shows for the well-formed configuration;
//   - an OK with no edit leaves the NVR as it was, the odd field included;
//   - an edit of another field of the section reaches the NVR, and nothing
//     else changes: the odd field goes back as the NVR had it.
#include <gtest/gtest.h>

#include <QLabel>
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
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/pages/network/dlg_manage_plt_set.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "main/where_fields_show.h"
#include "nvr_config_diff.h"
#include "odd_fields.h"
#include "pages/stand_alone_window.h"
#include "platform/windows/control_id.h"
#include "support/modal_answerer.h"
#include "support/modal_driver.h"

namespace {

using namespace where_shown;
using odd_fields::SectionRoot;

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

std::set<Control> BlankedControls() {
  std::set<Control> blanked;
  for (int tab = 0; tab < kTabs; ++tab) {
    for (QWidget* control : g_pDlgMain->GetPage(tab)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (NotReadControls::IsBlanked(control)) blanked.insert({tab, ctrlid::Of(control)});
    }
  }
  return blanked;
}

QString LineUnderThePage(int tab) {
  Page(tab);
  const auto* line = qobject_cast<const QLabel*>(g_pDlgMain->GetDlgItem(CDlgMain::IDC_STATIC_NOT_READ));
  return line != nullptr ? line->text() : QString();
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
    return {{"setipctime", "enable", [] { Click(Page(kDevice), Dev::IDC_CHECK_IPCTIME); },
             Sets("setipctime", "enable", "0")},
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
std::vector<FieldCase> MainWindowFields() {
  std::vector<FieldCase> cases;
  for (const SectionFieldRules& section : AllSectionFieldRules()) {
    const std::string root = section.root;
    if (root == "IPCChannelParam" || root == "RecordDriven") continue;  // windows of their own
    for (const FieldRule& rule : section.rules) cases.push_back({section.root, section.section, &rule});
  }
  return cases;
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
  ASSERT_TRUE(BlankedControls().empty());
  ASSERT_TRUE(window.Save());

  const std::vector<odd_fields::OddWhole> odds = odd_fields::OddWholeConfigs(base, c.root, rule);
  ASSERT_FALSE(odds.empty());
  for (const odd_fields::OddWhole& odd : odds) {
    SCOPED_TRACE(odd.name);
    ASSERT_TRUE(GiveNvrSection(nvr.Port(), NVR_SECTION_ALL, odd.text));
    const std::string start = NvrWholeConfig(nvr.Port());

    // Shown as not read where a page shows it, alone; the rest as sent.
    ASSERT_TRUE(window.Open());
    std::set<Control> expected;  // the controls blanked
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
    EXPECT_EQ(BlankedControls(), expected);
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
    TiXmlDocument edited;
    edited.Parse(odd.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    edit->expect(SectionRoot(edited.RootElement(), c.root));
    EXPECT_EQ(SectionsThatDiffer(list_mutations::Printed(edited), NvrWholeConfig(nvr.Port())), "")
        << "the edit reached the NVR, and nothing else changed";
    answerer.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, EveryFieldInTheWindow, ::testing::ValuesIn(MainWindowFields()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return CaseName(info.param); });
