// Every list of every section that Harlen sends back, in every form an NVR
// may send it (any one row removed, only the first rows kept, any one row
// repeated): the window opened on it and OK pressed with no edit leaves what
// the NVR holds as it was, section by section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/pages/windows/dlg_ip_channel_config.h"
#include "harlen/pages/windows/dlg_manual_record_config.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "nvr_config_diff.h"
#include "pages/own_link_fixture.h"
#include "pages/stand_alone_window.h"
#include "support/modal_answerer.h"

namespace {

// The whole configuration `text` made the NVR's, as an import makes it.
bool Give(int port, const std::string& text) { return GiveNvrSection(port, NVR_SECTION_ALL, text); }

class ListRoundTrip : public ::testing::TestWithParam<size_t> {
 protected:
  // Gives the NVR each form of the list in turn, opens the window on it, lets
  // `edit` edit it (the NVR's whole configuration `start` given: the
  // configuration the NVR is to hold after OK comes back) and presses OK;
  // the NVR then holds what `edit` said.
  void SaveEachForm(const std::function<std::string(const std::string& start)>& edit) {
    const NvrList& list = NvrLists()[GetParam()];
    ModalAnswerer answerer;  // a message would be a save not taken whole
    FakeNvrProcess nvr;
    ASSERT_TRUE(nvr.Ready());
    const std::vector<NvrListMutation> mutations = MutationsOf(NvrWholeConfig(nvr.Port()), list);
    ASSERT_FALSE(mutations.empty()) << list.name;
    StandAloneWindow window(nvr.Port());
    for (const NvrListMutation& mutation : mutations) {
      SCOPED_TRACE(mutation.name);
      ASSERT_TRUE(Give(nvr.Port(), mutation.text));
      const std::string start = NvrWholeConfig(nvr.Port());
      ASSERT_TRUE(window.Open());
      const std::string expected = edit(start);
      EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
      EXPECT_EQ(SectionsThatDiffer(expected, NvrWholeConfig(nvr.Port())), "");
    }
    EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
  }
};

}  // namespace

TEST_P(ListRoundTrip, AnOkWithNoEditLeavesTheNvrAsItWas) {
  SaveEachForm([](const std::string& start) { return start; });
}

// An edit of one field of every row the NVR sent, made in the records as a
// page makes it: the section is then the NVR's own text with the edit applied,
// so the loader's reading of each row (which row it took for which channel or
// place) and the merge of the edit into the NVR's text both show in what the
// NVR holds after OK: the edited field of every row changed as its own row's
// value said, and nothing else.
namespace {

using list_mutations::Parent;
using list_mutations::Rows;

// A 0/1 value the other way round; the value `text` stands for, as text.
std::string Flipped(const std::string& text) { return text == "0" ? "1" : "0"; }
template <class Field>
void Flip(Field& field) {
  field = field != 0 ? 0 : 1;
}

struct RowEdit {
  const char* list;                // NvrList::name
  const char* key;                 // the attribute that numbers the row; null: rows by place
  std::vector<std::string> child;  // from the row to the edited element ("name#k" the k-th)
  const char* attribute;
  std::string (*edited)(const std::string& value);  // the attribute's value after the edit
  void (*edit)(unsigned slot);                      // the same edit of the row's record (slot: number - 1, or place)
};

// clang-format off
const RowEdit kRowEdits[] = {
    {"display", "id", {}, "name2enable", Flipped, [](unsigned i) {
       ChannelDisplay& d = g_ChannelCfg.display[i];
       d.name2enable = d.name2enable != 0 ? 0 : 1;
     }},
    {"video", "id", {"mainstream"}, "coderatetype", Flipped, [](unsigned i) {
       ChannelStream& main = g_ChannelCfg.video[i].mainstream;
       main.coderatetype = main.coderatetype != 0 ? 0 : 1;
     }},
    {"RecordDriven", "no", {}, "mode",
     [](const std::string& v) { return std::to_string((std::stoi(v) + 1) % 4); },
     [](unsigned i) {
       uint32_t& mode = g_ChannelCfg.recordDriven.entries[i].mode;
       mode = (mode + 1) % 4;
     }},
    {"RecordParam", "channel", {}, "audioenable", Flipped,
     [](unsigned i) { Flip(g_ChannelCfg.recordParam.entries[i].audioenable); }},
    {"RecordScheme", nullptr, {}, "enable", Flipped, [](unsigned i) { Flip(g_ChannelCfg.recordScheme.tables[i].enable); }},
    {"PictureParam", nullptr, {}, "enable", Flipped, [](unsigned i) { Flip(g_ChannelCfg.pictureParam.entries[i].enable); }},
    {"PictureScheme", nullptr, {}, "enable", Flipped, [](unsigned i) { Flip(g_ChannelCfg.pictureScheme.tables[i].enable); }},
    {"recipients", nullptr, {}, "email", [](const std::string& v) { return "x" + v; },
     [](unsigned i) {
       EmailRecipient& r = g_EmailCfg.recipients[i];
       const std::string now = "x" + std::string(r.email);
       std::snprintf(r.email, sizeof r.email, "%s", now.c_str());
     }},
    {"users", nullptr, {}, "iplimit", [](const std::string& v) { return std::to_string(std::stoul(v) + 1); },
     [](unsigned i) { ++g_UserCfg.users[i].iplimit; }},
    {"holidays", nullptr, {}, "tomonth", [](const std::string& v) { return std::to_string(std::stoi(v) % 12 + 1); },
     [](unsigned i) {
       HolidayPeriod& p = g_CommonCfg.holidays[i];
       uint8_t& month = p.mode == kHolidayByDate ? p.bydate.tomonth
                        : p.mode == kHolidayByWeek ? p.byweek.tomonth
                                                   : p.bymonth.tomonth;
       month = static_cast<uint8_t>(month % 12 + 1);
     }},
    {"camera alarms", nullptr, {"ChannelEntry"}, "Enable", Flipped,
     [](unsigned i) { Flip(g_AlarmLinkage.ipcAlarm[i].channels[0].Enable); }},
    {"motion channels", nullptr, {"TriggerMethod"}, "MonitorAlarm", Flipped,
     [](unsigned i) { Flip(g_AlarmLinkage.ipcAlarm[0].channels[i].trigger.MonitorAlarm); }},
    {"video loss channels", nullptr, {"TriggerMethod"}, "MonitorAlarm", Flipped,
     [](unsigned i) { Flip(g_AlarmLinkage.ipcAlarm[1].channels[i].trigger.MonitorAlarm); }},
    {"occlusion channels", nullptr, {"TriggerMethod"}, "MonitorAlarm", Flipped,
     [](unsigned i) { Flip(g_AlarmLinkage.ipcAlarm[2].channels[i].trigger.MonitorAlarm); }},
    {"alarm inputs", nullptr, {}, "Enable", Flipped, [](unsigned i) { Flip(g_AlarmLinkage.inputAlarm[i].Enable); }},
    {"system alarms", nullptr, {}, "NotifyCenter", Flipped,
     [](unsigned i) { Flip(g_AlarmLinkage.sysAlarm[i].NotifyCenter); }},
};
// clang-format on

const RowEdit& RowEditOf(const NvrList& list) {
  for (const RowEdit& edit : kRowEdits) {
    if (std::string(edit.list) == list.name) return edit;
  }
  throw std::logic_error(std::string("no row edit for the list ") + list.name);
}

TiXmlElement* EditedElement(TiXmlElement* row, const std::vector<std::string>& child) {
  for (const std::string& step : child) {
    if (row != nullptr) row = row->FirstChildElement(step.c_str());
  }
  return row;
}

// The rows of `list` in the whole configuration `text` that its records hold:
// the slots of their numbers, or their places up to the list's room. With
// `expected`, the configuration as the edit of each of them leaves it.
std::vector<unsigned> HeldSlots(const std::string& text, const NvrList& list, const RowEdit& edit,
                                std::string* expected) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  TiXmlElement* parent = doc.Error() ? nullptr : Parent(doc, list);
  if (parent == nullptr) return {};
  std::vector<unsigned> held;
  const std::vector<TiXmlElement*> rows = Rows(parent, list.row);
  for (size_t place = 0; place < rows.size(); ++place) {
    if (edit.key == nullptr && place >= static_cast<size_t>(list.capacity)) break;
    int number = 0;
    if (edit.key != nullptr && rows[place]->QueryIntAttribute(edit.key, &number) != TIXML_SUCCESS) return {};
    const unsigned slot = edit.key != nullptr ? static_cast<unsigned>(number - 1) : static_cast<unsigned>(place);
    if (std::find(held.begin(), held.end(), slot) == held.end()) held.push_back(slot);
    TiXmlElement* edited = EditedElement(rows[place], edit.child);
    if (edited == nullptr || edited->Attribute(edit.attribute) == nullptr) return {};
    edited->SetAttribute(edit.attribute, edit.edited(edited->Attribute(edit.attribute)).c_str());
  }
  if (expected != nullptr) *expected = list_mutations::Printed(doc);
  return held;
}

}  // namespace

TEST_P(ListRoundTrip, AnEditOfEveryRowReachesThatRowAndNothingElse) {
  const NvrList& list = NvrLists()[GetParam()];
  const RowEdit& edit = RowEditOf(list);
  SaveEachForm([&](const std::string& start) {
    std::string expected;
    for (const unsigned slot : HeldSlots(start, list, edit, &expected)) edit.edit(slot);
    EXPECT_FALSE(expected.empty()) << "every row has the edited field";
    return expected;
  });
}

INSTANTIATE_TEST_SUITE_P(EveryList, ListRoundTrip, ::testing::Range<size_t>(0, NvrLists().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = NvrLists()[info.param].name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

// The two sections that windows of their own send back: the IP channel table
// (section 5) and the recording modes (section 18), in every form of their
// lists, taken by their window and OK pressed with no edit.
namespace {

std::string Canonical(const std::string& text) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return doc.Error() || doc.RootElement() == nullptr ? std::string("does not parse") : CanonicalXml(doc.RootElement());
}

bool GiveSection(int port, int section, const std::string& text) { return GiveNvrSection(port, section, text); }

struct OwnWindowSection {
  const char* name;
  int section;
  NvrList list;
  int (*open)();  // the export that shows the window
  CRgbDialog* (*window)();
  bool (*read)();  // the window holds the NVR's section
};

const OwnWindowSection kOwnWindowSections[] = {
    {"IpChannels",
     NVR_SECTION_IPCCHANNEL,
     {"IP channels", {}, "Channel", 0, false},
     &HL_IpChannelConfig,
     [] { return static_cast<CRgbDialog*>(g_pDlgIpChannel.data()); },
     [] { return g_pDlgIpChannel != nullptr && g_pDlgIpChannel->IsTableRead(); }},
    {"RecordModes",
     NVR_SECTION_RECORDDRIVEN,
     {"recording modes", {}, "Channel", 0, false},
     &HL_ManualRecConfig,
     [] { return static_cast<CRgbDialog*>(g_pDlgManualRecord.data()); },
     [] { return g_pDlgManualRecord != nullptr && g_pDlgManualRecord->IsListRead(); }},
};

class OwnWindowRoundTrip : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(OwnWindowRoundTrip, AnOkWithNoEditLeavesTheSectionAsItWas) {
  const OwnWindowSection& own = kOwnWindowSections[GetParam()];
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  const std::string address = "127.0.0.1";
  char user[6] = "admin";
  ASSERT_EQ(
      HL_Init(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr.Port()), nullptr, nullptr), 1);
  const std::vector<NvrListMutation> mutations = MutationsOf(NvrSectionText(nvr.Port(), own.section), own.list);
  ASSERT_FALSE(mutations.empty());
  for (const NvrListMutation& mutation : mutations) {
    SCOPED_TRACE(mutation.name);
    ASSERT_TRUE(GiveSection(nvr.Port(), own.section, mutation.text));
    const std::string start = NvrSectionText(nvr.Port(), own.section);
    ASSERT_EQ(own.open(), 1);
    ASSERT_TRUE(WaitFor(own.read));
    Click(own.window(), IDOK);
    EXPECT_TRUE(WaitFor([&] { return !own.window()->isVisible(); })) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(Canonical(NvrSectionText(nvr.Port(), own.section)), Canonical(start));
  }
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
  HL_Release();
  g_bHarlenInited = false;
}

INSTANTIATE_TEST_SUITE_P(EveryList, OwnWindowRoundTrip, ::testing::Range<size_t>(0, std::size(kOwnWindowSections)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kOwnWindowSections[info.param].name);
                         });

// Configurations whose sections hold what the records cannot: rows the
// loaders refuse (an id or stream out of range, rows past a list's room) and
// values the field rules replace. OK with no edit sends each section back as
// the NVR sent it; an edit of another field of the section changes that field
// and nothing else of what the NVR holds (the refused rows and the replaced
// values stay as the NVR had them).
namespace {

TiXmlElement* At(TiXmlElement* root, std::initializer_list<const char*> path) {
  TiXmlElement* e = root;
  for (const char* step : path) e = e != nullptr ? e->FirstChildElement(step) : nullptr;
  return e;
}

// Adds copies of the first row under `parent` until it holds `rows`, and
// says the count in "row" when the parent counts its rows.
void GrowTo(TiXmlElement* parent, const char* row, int rows) {
  int count = 0;
  for (TiXmlElement* e = parent->FirstChildElement(row); e != nullptr; e = e->NextSiblingElement(row)) ++count;
  const TiXmlElement copy(*parent->FirstChildElement(row));
  for (; count < rows; ++count) parent->InsertEndChild(copy);
  if (parent->Attribute("row") != nullptr) parent->SetAttribute("row", rows);
}

struct UnheldForm {
  const char* name;
  void (*make)(TiXmlElement* root);             // changes the NVR's whole configuration
  void (*edit)();                               // an edit of another field of that section
  std::initializer_list<const char*> editedAt;  // the edited element, from the root
  const char* attribute;
  const char* edited;  // its value after the edit
};

const UnheldForm kUnheldForms[] = {
    {"DisplayRowOfChannel17",
     [](TiXmlElement* root) {
       TiXmlElement* display = At(root, {"channelcfg", "displaycfg"});
       TiXmlElement row(*display->FirstChildElement("channeldetail"));
       row.SetAttribute("id", 17);
       display->InsertEndChild(row);
     },
     [] { g_ChannelCfg.display[0].brightness = 201; },
     {"channelcfg", "displaycfg", "channeldetail"},
     "brightness",
     "201"},
    {"RecordParamStream2",
     [](TiXmlElement* root) {
       At(root, {"channelcfg", "RecordConfig", "RecordParam", "Config"})->SetAttribute("stream", 2);
     },
     [] { g_ChannelCfg.display[0].brightness = 201; },
     {"channelcfg", "displaycfg", "channeldetail"},
     "brightness",
     "201"},
    {"PrerecordSeconds15",
     [](TiXmlElement* root) {
       At(root, {"channelcfg", "RecordConfig", "RecordParam", "Config"})->SetAttribute("cachseconds", 15);
     },
     [] { g_ChannelCfg.display[0].brightness = 201; },
     {"channelcfg", "displaycfg", "channeldetail"},
     "brightness",
     "201"},
    {"ElevenRecipients",
     [](TiXmlElement* root) {
       GrowTo(At(root, {"networkparam", "email"}), "recipient", 11);
     },
     [] { g_EmailCfg.port = 2526; },
     {"networkparam", "email"},
     "port",
     "2526"},
    {"ElevenHolidayPeriods",
     [](TiXmlElement* root) {
       GrowTo(At(root, {"common", "Holiday"}), "period", 11);
     },
     [] { g_CommonCfg.setipctime = g_CommonCfg.setipctime == 0 ? 1 : 0; },
     {"common", "setipctime"},
     "enable",
     nullptr},
    {"Dhcp2",
     [](TiXmlElement* root) {
       At(root, {"networkparam", "network", "interface"})->SetAttribute("DHCP", 2);
     },
     [] { g_NetworkCfg.MTU = 1400; },
     {"networkparam", "network", "interface"},
     "MTU",
     "1400"},
};

std::string Attribute(const std::string& whole, std::initializer_list<const char*> path, const char* name) {
  TiXmlDocument doc;
  doc.Parse(whole.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* e = doc.Error() ? nullptr : At(doc.RootElement(), path);
  const char* value = e != nullptr ? e->Attribute(name) : nullptr;
  return value != nullptr ? value : "(none)";
}

// The whole configuration with the attribute at `path` set to `value`, printed again.
std::string WithAttribute(const std::string& whole, std::initializer_list<const char*> path, const char* name,
                          const std::string& value) {
  TiXmlDocument doc;
  doc.Parse(whole.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  TiXmlElement* e = doc.Error() ? nullptr : At(doc.RootElement(), path);
  if (e == nullptr) return {};
  e->SetAttribute(name, value.c_str());
  return list_mutations::Printed(doc);
}

class UnheldFormRoundTrip : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(UnheldFormRoundTrip, AnOkWithNoEditLeavesTheSectionAndAnEditChangesItsField) {
  const UnheldForm& form = kUnheldForms[GetParam()];
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  TiXmlDocument doc;
  ASSERT_TRUE(ParseNvrWholeConfig(nvr.Port(), doc));
  form.make(doc.RootElement());
  ASSERT_TRUE(Give(nvr.Port(), list_mutations::Printed(doc)));
  const std::string start = NvrWholeConfig(nvr.Port());
  StandAloneWindow window(nvr.Port());

  ASSERT_TRUE(window.Open());
  EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
  EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "");

  ASSERT_TRUE(window.Open());
  const std::string before = Attribute(start, form.editedAt, form.attribute);
  form.edit();
  EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
  const std::string edited = NvrWholeConfig(nvr.Port());
  const std::string after = Attribute(edited, form.editedAt, form.attribute);
  if (form.edited != nullptr) {
    EXPECT_NE(before, form.edited);
    EXPECT_EQ(after, form.edited);
  } else {
    EXPECT_NE(after, before);
  }
  // Compared as XML: the sections sent are printed again, so their layout may differ.
  EXPECT_EQ(SectionsThatDiffer(WithAttribute(start, form.editedAt, form.attribute, after), edited), "")
      << "only the edited field changed";
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RefusedAndReplaced, UnheldFormRoundTrip, ::testing::Range<size_t>(0, std::size(kUnheldForms)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kUnheldForms[info.param].name);
                         });

// The sections of the windows of their own, holding what the windows' lists
// cannot: a recording-mode row of channel 17; an IP channel with an attribute
// the table has no field for, a channel usable by a number other than 1, and
// an element of channel 17. OK with no edit, or with an edit taken back, sends
// the NVR's own text: the bytes the NVR sent, and the NVR's section as it was.
// An edit changes the edited field and nothing else of the NVR's section: the
// row of channel 17 that the list had no room for, and the attribute the
// table has no field for, stay.
namespace {

TiXmlElement* RowOf(TiXmlElement* root, const char* key, const char* value) {
  for (TiXmlElement* row = root != nullptr ? root->FirstChildElement("Channel") : nullptr; row != nullptr;
       row = row->NextSiblingElement("Channel")) {
    const char* own = row->Attribute(key);
    if (own != nullptr && std::string(own) == value) return row;
  }
  return nullptr;
}

// The row's attribute in a section text, "(none)" without it or the row.
std::string RowAttribute(const std::string& section, const char* key, const char* value, const char* name) {
  TiXmlDocument doc;
  doc.Parse(section.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* row = doc.Error() ? nullptr : RowOf(doc.RootElement(), key, value);
  const char* found = row != nullptr ? row->Attribute(name) : nullptr;
  return found != nullptr ? found : "(none)";
}

struct OwnWindowUnheldForm {
  const char* name;
  size_t window;  // in kOwnWindowSections
  void (*make)(TiXmlElement* root);
  void (*edit)();   // in the window shown
  void (*undo)();   // the edit taken back
  const char* key;  // the edited row: the attribute that names it, and its value
  const char* row;
  const char* attribute;
  const char* edited;  // its value after the edit
  const char* unheld;  // the value of `key` that names the row the list cannot hold
};

void ClickRecordMode(int row, int channel) {
  Click(g_pDlgManualRecord.data(), CDlgManualRecordConfig::BoxId(row, channel));
}

const OwnWindowUnheldForm kOwnWindowUnheldForms[] = {
    {"RecordModeOfChannel17", 1,
     [](TiXmlElement* root) {
       TiXmlElement row("Channel");
       row.SetAttribute("no", 17);
       row.SetAttribute("mode", 2);
       root->InsertAfterChild(RowOf(root, "no", "4"), row);
     },
     [] { ClickRecordMode(CDlgManualRecordConfig::kAlarm, 1); },
     [] { ClickRecordMode(CDlgManualRecordConfig::kManual, 1); }, "no", "2", "mode", "3", "17"},
    {"IpChannelFieldsTheTableLacks", 0,
     [](TiXmlElement* root) {
       RowOf(root, "chanid", "1")->SetAttribute("rtspurl", "/h264/ch1/main");
       RowOf(root, "chanid", "5")->SetAttribute("used", 2);
       TiXmlElement row(*RowOf(root, "chanid", "5"));
       row.SetAttribute("chanid", 17);
       row.SetAttribute("ip", "192.168.1.99");
       root->InsertEndChild(row);
     },
     [] { Type(g_pDlgIpChannel.data(), CDlgIpChannelConfig::IDC_EDIT_PORT, QStringLiteral("8000")); },
     [] { Type(g_pDlgIpChannel.data(), CDlgIpChannelConfig::IDC_EDIT_PORT, QStringLiteral("554")); }, "chanid", "1",
     "port", "8000", "17"},
};

class OwnWindowUnheldRoundTrip : public OwnLinkWindowTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // The bytes of the last section text the NVR was given.
  std::string LastSet(int section) {
    const std::string answer = nvr.Command("lastset " + std::to_string(section));
    return answer.rfind("OK ", 0) == 0 ? QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3))).toStdString()
                                       : answer;
  }
};

}  // namespace

TEST_P(OwnWindowUnheldRoundTrip, AnOkWithNoEditSendsTheNvrsTextAndAnEditReachesTheNvr) {
  const OwnWindowUnheldForm& form = kOwnWindowUnheldForms[GetParam()];
  const OwnWindowSection& own = kOwnWindowSections[form.window];
  TiXmlDocument doc;
  doc.Parse(NvrSectionText(nvr.Port(), own.section).c_str(), nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(doc.Error());
  form.make(doc.RootElement());
  ASSERT_TRUE(GiveSection(nvr.Port(), own.section, list_mutations::Printed(doc)));
  const std::string start = NvrSectionText(nvr.Port(), own.section);
  ASSERT_NE(RowAttribute(start, form.key, form.unheld, form.key), "(none)");
  const auto save = [&] {
    Click(own.window(), IDOK);
    return WaitFor([&] { return !own.window()->isVisible(); });
  };

  for (const bool undone : {false, true}) {
    SCOPED_TRACE(undone ? "an edit taken back" : "no edit");
    ASSERT_EQ(own.open(), 1);
    ASSERT_TRUE(WaitFor(own.read));
    if (undone) {
      form.edit();
      form.undo();
    }
    ASSERT_TRUE(save()) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(LastSet(own.section), start) << "the NVR's own text sent";
    EXPECT_EQ(NvrSectionText(nvr.Port(), own.section), start);
  }

  ASSERT_EQ(own.open(), 1);
  ASSERT_TRUE(WaitFor(own.read));
  form.edit();
  ASSERT_TRUE(save()) << answerer.Messages().join('|').toStdString();
  const std::string after = NvrSectionText(nvr.Port(), own.section);
  EXPECT_NE(RowAttribute(start, form.key, form.row, form.attribute), form.edited);
  EXPECT_EQ(RowAttribute(after, form.key, form.row, form.attribute), form.edited);
  EXPECT_EQ(RowAttribute(after, form.key, form.unheld, form.key), form.unheld) << "the row the list had no room for";
  // Compared as XML: the text sent is printed again, so its layout may differ.
  TiXmlDocument expected;
  expected.Parse(start.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(expected.Error());
  RowOf(expected.RootElement(), form.key, form.row)->SetAttribute(form.attribute, form.edited);
  TiXmlDocument sent;
  sent.Parse(after.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(sent.Error());
  EXPECT_EQ(CanonicalXml(sent.RootElement()), CanonicalXml(expected.RootElement())) << "only the edited field changed";
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RefusedRows, OwnWindowUnheldRoundTrip,
                         ::testing::Range<size_t>(0, std::size(kOwnWindowUnheldForms)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kOwnWindowUnheldForms[info.param].name);
                         });
