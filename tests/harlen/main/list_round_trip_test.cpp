// Every list of every section that Harlen sends back, in every form an NVR
// may send it (any one row removed, only the first rows kept, any one row
// repeated): the window opened on it and OK pressed with no edit leaves what
// the NVR holds as it was, section by section.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>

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

class ListRoundTrip : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(ListRoundTrip, AnOkWithNoEditLeavesTheNvrAsItWas) {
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
    EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
    EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "");
  }
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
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
    {"IpChannels", NVR_SECTION_IPCCHANNEL, {"IP channels", {}, "Channel", 0, false}, &HL_IpChannelConfig,
     [] { return static_cast<CRgbDialog*>(g_pDlgIpChannel.data()); },
     [] { return g_pDlgIpChannel != nullptr && g_pDlgIpChannel->IsTableRead(); }},
    {"RecordModes", NVR_SECTION_RECORDDRIVEN, {"recording modes", {}, "Channel", 0, false}, &HL_ManualRecConfig,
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
  ASSERT_EQ(HL_Init(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr.Port()), nullptr,
                    nullptr),
            1);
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
  void (*make)(TiXmlElement* root);  // changes the NVR's whole configuration
  void (*edit)();                    // an edit of another field of that section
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
     [] { g_ChannelCfg.display[0].brightness = 201; }, {"channelcfg", "displaycfg", "channeldetail"}, "brightness",
     "201"},
    {"RecordParamStream2",
     [](TiXmlElement* root) {
       At(root, {"channelcfg", "RecordConfig", "RecordParam", "Config"})->SetAttribute("stream", 2);
     },
     [] { g_ChannelCfg.display[0].brightness = 201; }, {"channelcfg", "displaycfg", "channeldetail"}, "brightness",
     "201"},
    {"PrerecordSeconds15",
     [](TiXmlElement* root) {
       At(root, {"channelcfg", "RecordConfig", "RecordParam", "Config"})->SetAttribute("cachseconds", 15);
     },
     [] { g_ChannelCfg.display[0].brightness = 201; }, {"channelcfg", "displaycfg", "channeldetail"}, "brightness",
     "201"},
    {"ElevenRecipients", [](TiXmlElement* root) { GrowTo(At(root, {"networkparam", "email"}), "recipient", 11); },
     [] { g_EmailCfg.port = 2526; }, {"networkparam", "email"}, "port", "2526"},
    {"ElevenHolidayPeriods", [](TiXmlElement* root) { GrowTo(At(root, {"common", "Holiday"}), "period", 11); },
     [] { g_CommonCfg.setipctime = g_CommonCfg.setipctime == 0 ? 1 : 0; }, {"common", "setipctime"}, "enable",
     nullptr},
    {"Dhcp2", [](TiXmlElement* root) { At(root, {"networkparam", "network", "interface"})->SetAttribute("DHCP", 2); },
     [] { g_NetworkCfg.MTU = 1400; }, {"networkparam", "network", "interface"}, "MTU", "1400"},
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
  void (*edit)();  // in the window shown
  void (*undo)();  // the edit taken back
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
