// Every list of every section that save-all sends, in every form an NVR may
// send it (any one row removed, only the first rows kept, any one row
// repeated): the main window opened on it and OK pressed with no edit leaves
// the NVR's whole configuration as it was, section by section.
#include <gtest/gtest.h>

#include <string>

#include "fake_nvr_process.h"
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
