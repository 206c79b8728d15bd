// Every list of every section that Harlen sends back, in every form an NVR
// may send it (any one row removed, only the first rows kept, any one row
// repeated): the window opened on it and OK pressed with no edit leaves what
// the NVR holds as it was, section by section.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "fake_nvr_process.h"
#include "harlen/link/entry/harlen_module.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "nvr_config_diff.h"
#include "pages/stand_alone_window.h"
#include "support/modal_answerer.h"

namespace {

// The whole configuration `text` made the NVR's, as an import makes it.
bool Give(int port, const std::string& text) {
  OpenLink side(port);
  if (side.connectResult != 0 ||
      side.link.SetConfig(NVR_SECTION_ALL, text.data(), static_cast<int>(text.size())) != 0) {
    return false;
  }
  const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
  return ack.has_value() && ack->status == 0;
}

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

bool GiveSection(int port, int section, const std::string& text) {
  OpenLink side(port);
  if (side.connectResult != 0 || side.link.SetConfig(section, text.data(), static_cast<int>(text.size())) != 0) {
    return false;
  }
  const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
  return ack.has_value() && ack->status == 0;
}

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
