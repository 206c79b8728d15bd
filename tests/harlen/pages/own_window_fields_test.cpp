// Every field of the sections of the windows with a link of their own (IP
// channels: section 5; manual recording: section 18), made odd in every way
// its rule names (odd_fields.h), given to the fake NVR and read by the
// window: the controls of the field (of the channel shown) are shown as not
// read, and no other; an OK with no edit leaves the NVR's section as it was;
// an edit of another field reaches the NVR, the odd field going back as the
// NVR had it.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/pages/windows/dlg_ip_channel_config.h"
#include "harlen/pages/windows/dlg_manual_record_config.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "nvr_config_diff.h"
#include "odd_fields.h"
#include "pages/own_link_fixture.h"
#include "pages/page_fixture.h"
#include "platform/windows/control_id.h"

namespace {

using Ip = CDlgIpChannelConfig;
using Manual = CDlgManualRecordConfig;

// One of the two windows: how it opens, whether it read its section, and
// where it shows each field of the first channel.
struct OwnWindow {
  // Name of the XML root that picks this window's field rules in AllOwnWindowFields; it also
  // begins each test instance's name.
  const char* root;
  // NVR section number used both to read the section (NvrSectionText) and to replace it
  // (GiveNvrSection).
  int section;
  // Opens the window; the test expects it to return 1 on each open.
  int (*open)();
  // Reaches the open window through its global pointer, so it stays valid only while that window
  // exists.
  CRgbDialog* (*window)();
  // Polled by WaitFor until the window has read its section; it gives false while the global
  // pointer is still null.
  bool (*read)();
  // Ids of the controls expected to be blanked for an odd `attribute`; an empty list means the
  // window must blank nothing at all.
  std::vector<int> (*controls)(const std::string& attribute);
  // An edit of another field than `attribute`, and what it makes of the section.
  void (*edit)(const std::string& attribute);
  // Applies, to a parsed copy of the section as the NVR held it, the one change that `edit` should
  // cause. The test then compares that copy with what the NVR holds after OK.
  void (*expect)(const std::string& attribute, TiXmlElement* section);
};

// Returns the first "Channel" row whose `key` attribute parses as an integer equal to `number`, or
// nullptr. Callers dereference the result without a check, so the section must hold that row.
TiXmlElement* Channel(TiXmlElement* section, const char* key, int number) {
  for (TiXmlElement* row : list_mutations::Rows(section, "Channel")) {
    int n = 0;
    if (row->QueryIntAttribute(key, &n) == TIXML_SUCCESS && n == number) return row;
  }
  return nullptr;
}

// FieldCase keeps pointers into this array; its static storage keeps them valid for every
// parameterized instance.
const OwnWindow kWindows[] = {
    {"IPCChannelParam", NVR_SECTION_IPCCHANNEL, &HL_IpChannelConfig,
     [] { return static_cast<CRgbDialog*>(g_pDlgIpChannel.data()); },
     [] { return g_pDlgIpChannel != nullptr && g_pDlgIpChannel->IsTableRead(); },
     [](const std::string& attribute) -> std::vector<int> {
       // Each attribute of a channel row maps to the one control that shows it for the channel on
       // display.
       if (attribute == "used") return {Ip::IDC_CHECK_USED};
       if (attribute == "ip") return {Ip::IDC_EDIT_IP};
       if (attribute == "port") return {Ip::IDC_EDIT_PORT};
       if (attribute == "streammode") return {Ip::IDC_COMBO_MODE};
       if (attribute == "netmode") return {Ip::IDC_COMBO_NETMODE};
       if (attribute == "username") return {Ip::IDC_EDIT_USER};
       if (attribute == "passwd") return {Ip::IDC_EDIT_PASSWORD};
       return {};  // the channel's name: shown nowhere
     },
     [](const std::string& attribute) {
       // The edit always avoids the odd field: when the odd field is "username", the port is typed
       // as 8000; otherwise the user name "viewer" is typed.
       Type(g_pDlgIpChannel.data(), attribute == "username" ? Ip::IDC_EDIT_PORT : Ip::IDC_EDIT_USER,
            attribute == "username" ? QStringLiteral("8000") : QStringLiteral("viewer"));
     },
     [](const std::string& attribute, TiXmlElement* section) {
       // Mirrors the edit above on the row with chanid 1, setting the attribute the edit changed.
       Channel(section, "chanid", 1)
           ->SetAttribute(attribute == "username" ? "port" : "username", attribute == "username" ? "8000" : "viewer");
     }},
    {"RecordDriven", NVR_SECTION_RECORDDRIVEN, &HL_ManualRecConfig,
     [] { return static_cast<CRgbDialog*>(g_pDlgManualRecord.data()); },
     [] { return g_pDlgManualRecord != nullptr && g_pDlgManualRecord->IsListRead(); },
     [](const std::string&) -> std::vector<int> {
       // The first channel's mode is shown by four boxes in column 0, and all four are blanked
       // whichever attribute is odd. The edit clicks the alarm box of column 1, and expect records
       // it as mode 3 on the row numbered 2.
       return {Manual::BoxId(Manual::kOff, 0), Manual::BoxId(Manual::kManual, 0), Manual::BoxId(Manual::kSchedule, 0),
               Manual::BoxId(Manual::kAlarm, 0)};
     },
     [](const std::string&) { Click(g_pDlgManualRecord.data(), Manual::BoxId(Manual::kAlarm, 1)); },
     [](const std::string&, TiXmlElement* section) { Channel(section, "no", 2)->SetAttribute("mode", 3); }},
};

// One test instance: a window and one rule of its section.
struct FieldCase {
  const OwnWindow* window;
  const FieldRule* rule;
};

// Builds every window paired with every rule of each section whose root matches that window. A
// window with no matching section adds no cases.
std::vector<FieldCase> AllOwnWindowFields() {
  std::vector<FieldCase> cases;
  for (const OwnWindow& window : kWindows) {
    for (const SectionFieldRules& section : AllSectionFieldRules()) {
      if (std::string(section.root) != window.root) continue;
      for (const FieldRule& rule : section.rules) cases.push_back({&window, &rule});
    }
  }
  return cases;
}

// Parses with the same legacy encoding as the test. A failed parse, or a document with no root,
// becomes a fixed marker instead of a dereference of a null root.
std::string Canonical(const std::string& text) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return doc.Error() || doc.RootElement() == nullptr ? "(does not parse)" : CanonicalXml(doc.RootElement());
}

// Scans direct children only, collecting the id of each control that NotReadControls reports as
// blanked.
std::set<int> Blanked(CRgbDialog* window) {
  std::set<int> blanked;
  for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (NotReadControls::IsBlanked(control)) blanked.insert(ctrlid::Of(control));
  }
  return blanked;
}

// Each instance gets its own fake NVR and a fresh HL_Init from OwnLinkWindowTest.
class OwnWindowFields : public OwnLinkWindowTest, public ::testing::WithParamInterface<FieldCase> {};

}  // namespace

TEST_P(OwnWindowFields, AreShownAsNotReadAloneAndGoBackAsTheNvrHadThem) {
  const OwnWindow& own = *GetParam().window;
  const FieldRule& rule = *GetParam().rule;
  // The section before any odd form is applied. It is used to find the rule's element and as the
  // starting text for every odd form.
  const std::string base = NvrSectionText(nvr.Port(), own.section);
  TiXmlDocument baseDoc;
  baseDoc.Parse(base.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  // OddForms needs the element the rule governs, so a rule whose element is absent stops the test
  // here.
  const TiXmlElement* element = odd_fields::RuleElement(baseDoc.RootElement(), rule);
  ASSERT_NE(element, nullptr);
  // Clicks OK and reports whether the window then hides. On failure the answerer's messages show
  // any modal box that kept the window open.
  const auto save = [&] {
    Click(own.window(), IDOK);
    return WaitFor([&] { return !own.window()->isVisible(); });
  };
  // Each odd form starts again from `base`, not from the previous form's result.
  for (const odd_fields::OddForm& form : odd_fields::OddForms(rule, element)) {
    SCOPED_TRACE(form.name);
    const std::string odd = odd_fields::WithOddForm(base, rule, form);
    ASSERT_TRUE(GiveNvrSection(nvr.Port(), own.section, odd));
    // Read back after giving, so every comparison below uses the section as the NVR stores it
    // rather than the text that was sent.
    const std::string start = NvrSectionText(nvr.Port(), own.section);

    ASSERT_EQ(own.open(), 1);
    ASSERT_TRUE(WaitFor(own.read));
    const std::vector<int> ids = own.controls(rule.attribute);
    // Set equality: no expected control may be missing from the blanked set, and no other control
    // may be in it.
    EXPECT_EQ(Blanked(own.window()), std::set<int>(ids.begin(), ids.end()));
    for (int id : ids) {
      const QWidget* control = own.window()->GetDlgItem(id);
      EXPECT_FALSE(control->isEnabled()) << id;
      EXPECT_EQ(control->toolTip(), harlenres::LoadString(IDS_NOT_READ)) << id;
    }
    // For an odd address, the first row of the channel list must also show nothing in its second
    // column.
    if (own.section == NVR_SECTION_IPCCHANNEL && (rule.attribute == std::string("ip"))) {
      const QTreeWidgetItem* row = DlgItem<QTreeWidget>(own.window(), Ip::IDC_LIST_CHANNELS)->topLevelItem(0);
      EXPECT_EQ(row->text(1), QString()) << "the channel list shows no address either";
    }
    EXPECT_TRUE(save()) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(Canonical(NvrSectionText(nvr.Port(), own.section)), Canonical(start)) << "an OK with no edit";

    // Reopened because the save above closed the window.
    ASSERT_EQ(own.open(), 1);
    ASSERT_TRUE(WaitFor(own.read));
    own.edit(rule.attribute);
    EXPECT_TRUE(save()) << answerer.Messages().join('|').toStdString();
    TiXmlDocument expected;
    // Built from `start`, so the odd field is expected back exactly as the NVR had it.
    expected.Parse(start.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    own.expect(rule.attribute, expected.RootElement());
    EXPECT_EQ(Canonical(NvrSectionText(nvr.Port(), own.section)), CanonicalXml(expected.RootElement()))
        << "the edit reached the NVR, and nothing else changed";
    // Clears the collected messages so that a failure on the next form shows only that form's
    // messages.
    answerer.Clear();
  }
}

// Instances are named root_attribute; gtest requires these names to be unique, so one root's rules
// need distinct attributes.
INSTANTIATE_TEST_SUITE_P(Fields, OwnWindowFields, ::testing::ValuesIn(AllOwnWindowFields()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                           return std::string(info.param.window->root) + "_" + info.param.rule->attribute;
                         });
