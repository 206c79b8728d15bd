// The channel rows that the NVR keeps per channel number (display and video
// rows) against the fake NVR: every channel of the NVR listed, a channel
// whose row is absent shown off and switched on again as a row, the rows
// sent back under their numbers, so that a channel missing from a list never
// costs another channel its row, at the first save or at any later one.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTreeWidget>
#include <string>

#include "harlen/link/protocol/nvr_link.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "nvr_config_diff.h"
#include "pages/page_fixture.h"
#include "pages/stand_alone_window.h"

namespace {

enum Tab { kChannelTab = 1, kParamTab = 3 };

using Page = CDlgChannelConfig;

QString Cam(int channel) { return QStringLiteral("CAM%1       ").arg(channel); }

// The channel numbers a tree lists, in order.
std::vector<int> Listed(const QTreeWidget* tree) {
  std::vector<int> channels;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    const int channel = item->data(0, Qt::UserRole).toInt() + 1;
    EXPECT_EQ(item->text(0), Cam(channel));
    channels.push_back(channel);
  }
  return channels;
}

std::vector<int> EveryChannel() {
  std::vector<int> channels;
  for (int c = 1; c <= kNvrChannels; ++c) channels.push_back(c);
  return channels;
}

void Choose(QTreeWidget* tree, int channel) {
  tree->setCurrentItem(tree->topLevelItem(channel - 1));
  Settle();
}

bool Enabled(CWnd* page, int id) { return page->GetDlgItem(id)->isEnabled(); }

// The display settings a switched-off display takes no edit in.
const int kDisplaySettings[] = {Page::IDC_CHECK_DATE,    Page::IDC_CHECK_TITLE1,    Page::IDC_EDIT_TITLE1,
                                Page::IDC_CHECK_TITLE2,  Page::IDC_EDIT_TITLE2,     Page::IDC_EDIT_BRIGHTNESS,
                                Page::IDC_EDIT_CONTRAST, Page::IDC_EDIT_SATURATION, Page::IDC_EDIT_CHROMA,
                                Page::IDC_BTN_DEFAULT};

// The whole configuration made the NVR's, as an import makes it.
void Give(int port, const std::string& text) {
  OpenLink side(port);
  ASSERT_EQ(side.link.SetConfig(NVR_SECTION_ALL, text.data(), static_cast<int>(text.size())), 0);
  const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
  ASSERT_TRUE(ack.has_value());
  ASSERT_EQ(ack->status, 0);
}

}  // namespace

// Each channel in turn on an NVR of its own: its display switched off on the
// channel page, OK, then the window opened again and OK pressed with no edit,
// twice. The channel stays listed with its display off and its settings
// disabled, and the NVR holds what it held at the start less that display row.
TEST(ChannelRows, SwitchingOneDisplayOffChangesThatRowAloneAtEverySave) {
  ModalAnswerer answerer;  // answers a message that should not come
  for (int channel = 1; channel <= kNvrChannels; ++channel) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    FakeNvrProcess nvr;
    ASSERT_TRUE(nvr.Ready());
    const std::string start = NvrWholeConfig(nvr.Port());
    const std::string expected = WithoutDisplayRow(start, channel);
    ASSERT_FALSE(expected.empty());
    StandAloneWindow window(nvr.Port());
    for (int save = 1; save <= 3; ++save) {
      SCOPED_TRACE("save " + std::to_string(save));
      ASSERT_TRUE(window.Open());
      auto* page = window.PageOf<Page>(kChannelTab);
      ASSERT_NE(page, nullptr);
      QTreeWidget* tree = page->GetTree();
      EXPECT_EQ(Listed(tree), EveryChannel());
      Choose(tree, channel);
      if (save == 1) {
        ASSERT_TRUE(IsDlgButtonChecked(page, Page::IDC_CHECK_DISPLAY));
        Click(page, Page::IDC_CHECK_DISPLAY);
      } else {
        EXPECT_FALSE(IsDlgButtonChecked(page, Page::IDC_CHECK_DISPLAY));
        EXPECT_TRUE(Enabled(page, Page::IDC_CHECK_DISPLAY)) << "it can be switched on again";
        for (int id : kDisplaySettings) EXPECT_FALSE(Enabled(page, id)) << id;
        // The other channels keep their own rows.
        const int other = channel == kNvrChannels ? 15 : 16;
        Choose(tree, other);
        EXPECT_TRUE(IsDlgButtonChecked(page, Page::IDC_CHECK_DISPLAY));
        EXPECT_EQ(DlgItem<QLineEdit>(page, Page::IDC_EDIT_TITLE2)->text(), QStringLiteral("Camera %1").arg(other));
      }
      ASSERT_TRUE(window.Save());
    }
    EXPECT_EQ(SectionsThatDiffer(expected, NvrWholeConfig(nvr.Port())), "");
  }
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

// A display switched off and saved is switched on again when the window is
// opened anew: the channel gets a row again, from the defaults (its earlier
// settings are the NVR's no more), with what the user typed, after the
// others. A title whose own box is unchecked stays disabled when its display
// is switched on.
TEST(ChannelRows, ADisplaySwitchedOffIsSwitchedOnAgain) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  const std::string start = NvrWholeConfig(nvr.Port());
  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  auto* page = window.PageOf<Page>(kChannelTab);
  ASSERT_NE(page, nullptr);
  Choose(page->GetTree(), 3);  // its title 1 is not enabled
  ASSERT_FALSE(IsDlgButtonChecked(page, Page::IDC_CHECK_TITLE1));
  Click(page, Page::IDC_CHECK_DISPLAY);
  Settle();
  Click(page, Page::IDC_CHECK_DISPLAY);
  Settle();
  EXPECT_FALSE(Enabled(page, Page::IDC_EDIT_TITLE1)) << "its own box is unchecked";
  EXPECT_TRUE(Enabled(page, Page::IDC_EDIT_TITLE2));
  ASSERT_TRUE(window.Save());
  EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "") << "off and on again within one showing";

  ASSERT_TRUE(window.Open());
  page = window.PageOf<Page>(kChannelTab);
  Choose(page->GetTree(), 2);
  Click(page, Page::IDC_CHECK_DISPLAY);
  ASSERT_TRUE(window.Save());
  ASSERT_EQ(SectionsThatDiffer(WithoutDisplayRow(start, 2), NvrWholeConfig(nvr.Port())), "");

  ASSERT_TRUE(window.Open());
  page = window.PageOf<Page>(kChannelTab);
  Choose(page->GetTree(), 2);
  ASSERT_FALSE(IsDlgButtonChecked(page, Page::IDC_CHECK_DISPLAY));
  Click(page, Page::IDC_CHECK_DISPLAY);
  Settle();
  for (int id : {Page::IDC_CHECK_DATE, Page::IDC_CHECK_TITLE1, Page::IDC_CHECK_TITLE2, Page::IDC_EDIT_BRIGHTNESS}) {
    EXPECT_TRUE(Enabled(page, id)) << id;
  }
  EXPECT_EQ(page->GetSpin(Page::IDC_EDIT_CONTRAST)->value(), 128);
  EXPECT_EQ(DlgItem<QLineEdit>(page, Page::IDC_EDIT_TITLE2)->text(), QString());
  Click(page, Page::IDC_CHECK_TITLE2);
  Type(page, Page::IDC_EDIT_TITLE2, QStringLiteral("Back door"));
  ASSERT_TRUE(window.Save());
  const std::string expected =
      WithDisplayRow(start, 2,
                     "<channeldetail id=\"2\" name1enable=\"0\" name1=\"\" name2enable=\"1\" name2=\"Back door\" "
                     "timedisplay=\"0\" brightness=\"128\" contrast=\"128\" saturation=\"128\" chroma=\"128\" />");
  EXPECT_EQ(SectionsThatDiffer(expected, NvrWholeConfig(nvr.Port())), "");
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

// An NVR whose lists have gaps: no display row for channel 5, no video row for
// channel 2. Every channel is listed on both pages, those two shown off (their
// settings disabled), the others with their own rows; a save sends the lists
// back as they were, channel 16 included. Switched on, channel 2's streams get
// a row of the defaults.
TEST(ChannelRows, ListsWithGapsShowTheChannelOffAndSwitchItOn) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  std::string whole = NvrWholeConfig(nvr.Port());
  for (const char* row : {"<channeldetail id=\"5\" name1enable", "<channeldetail id=\"2\">"}) {
    const size_t at = whole.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    const bool video = std::string(row).back() == '>';
    const std::string end = video ? "</channeldetail>" : "/>";
    whole.erase(at, whole.find(end, at) + end.size() - at);
  }
  ASSERT_NO_FATAL_FAILURE(Give(nvr.Port(), whole));
  const std::string start = NvrWholeConfig(nvr.Port());

  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  EXPECT_EQ(g_ChannelCfg.displayCount, 15u);
  EXPECT_EQ(g_ChannelCfg.videoCount, 15u);
  auto* channels = window.PageOf<Page>(kChannelTab);
  EXPECT_EQ(Listed(channels->GetTree()), EveryChannel());
  Choose(channels->GetTree(), 5);
  EXPECT_FALSE(IsDlgButtonChecked(channels, Page::IDC_CHECK_DISPLAY));
  EXPECT_FALSE(Enabled(channels, Page::IDC_EDIT_TITLE2));

  auto* video = window.PageOf<CDlgParamConfig>(kParamTab);
  QTreeWidget* tree = video->GetTree();
  EXPECT_EQ(Listed(tree), EveryChannel());
  Choose(tree, 3);  // its own main stream shows
  EXPECT_TRUE(IsDlgButtonChecked(video, CDlgParamConfig::IDC_CHECK_VIDEO));
  EXPECT_EQ(GetCurSel(video, CDlgParamConfig::IDC_COMBO_RESOLUTION), g_ChannelCfg.video[2].mainstream.resolution - 1);
  Choose(tree, 2);
  EXPECT_FALSE(IsDlgButtonChecked(video, CDlgParamConfig::IDC_CHECK_VIDEO));
  for (int id : {CDlgParamConfig::IDC_COMBO_STREAM, CDlgParamConfig::IDC_COMBO_RESOLUTION,
                 CDlgParamConfig::IDC_COMBO_RATE_TYPE, CDlgParamConfig::IDC_SLIDER_FPS}) {
    EXPECT_FALSE(Enabled(video, id)) << id;
  }
  ASSERT_TRUE(window.Save());
  EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "");

  ASSERT_TRUE(window.Open());
  video = window.PageOf<CDlgParamConfig>(kParamTab);
  Choose(video->GetTree(), 2);
  Click(video, CDlgParamConfig::IDC_CHECK_VIDEO);
  EXPECT_TRUE(Enabled(video, CDlgParamConfig::IDC_COMBO_RESOLUTION));
  ASSERT_TRUE(window.Save());
  Records stored;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
  const ChannelVideo& added = stored.channel->video[1];
  EXPECT_EQ(added.loaded, 1);
  EXPECT_EQ(added.mainstream.framerate, 25);
  EXPECT_EQ(added.mainstream.coderatemax, 23);
  EXPECT_EQ(added.auxstream.coderatemax, 7);
  EXPECT_EQ(stored.channel->videoCount, 16u);
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}
