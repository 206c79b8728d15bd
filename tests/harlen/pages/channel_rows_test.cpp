// The channel rows that the NVR keeps per channel number (display and video
// rows) against the fake NVR: listed and sent back under their numbers, so
// that a channel missing from a list never costs another channel its row, at
// the first save or at any later one.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>

#include "harlen/link/protocol/nvr_link.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "nvr_config_diff.h"
#include "pages/page_fixture.h"

namespace {

enum Tab { kChannelTab = 1, kParamTab = 3 };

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

std::vector<int> AllChannelsBut(int left) {
  std::vector<int> channels;
  for (int c = 1; c <= kNvrChannels; ++c) {
    if (c != left) channels.push_back(c);
  }
  return channels;
}

// Harlen's stand-alone main window against one fake NVR, opened, saved with
// OK (which closes it once the NVR took every section) and opened again.
class StandAloneWindow {
 public:
  explicit StandAloneWindow(int port) {
    const std::string address = "127.0.0.1";
    inited_ = HL_Init(user_, const_cast<char*>(address.c_str()), static_cast<unsigned short>(port), nullptr,
                      nullptr) == 1;
  }
  ~StandAloneWindow() {
    HL_Release();
    g_bHarlenInited = false;
  }
  // Shown, with the whole configuration loaded into the pages.
  bool Open() {
    std::memset(&g_ChannelCfg, 0, sizeof g_ChannelCfg);
    if (!inited_ || HL_Harlen() != 1) return false;
    const bool loaded = WaitFor([] { return g_pDlgMain->LoadedSections().Has(NVR_SECTION_ALARMLINKAGE); });
    Settle();
    return loaded;
  }
  template <class Page>
  Page* PageOf(int tab) {
    g_pDlgMain->GetTab()->setCurrentIndex(tab);
    return dynamic_cast<Page*>(g_pDlgMain->GetPage(tab));
  }
  // OK: true once the window closed, the NVR having taken every section.
  bool Save() {
    Click(g_pDlgMain, IDOK);
    return WaitFor([] { return !g_pDlgMain->isVisible(); });
  }

 private:
  char user_[6] = "admin";
  bool inited_ = false;
};

}  // namespace

// Each channel in turn on an NVR of its own: its display switched off on the
// channel page, OK, then the window opened again and OK pressed with no edit,
// twice. The NVR then holds what it held at the start less that display row.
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
      auto* page = window.PageOf<CDlgChannelConfig>(kChannelTab);
      ASSERT_NE(page, nullptr);
      QTreeWidget* tree = page->GetTree();
      if (save == 1) {
        ASSERT_EQ(tree->topLevelItemCount(), kNvrChannels);
        tree->setCurrentItem(tree->topLevelItem(channel - 1));
        Settle();
        ASSERT_TRUE(IsDlgButtonChecked(page, CDlgChannelConfig::IDC_CHECK_DISPLAY));
        Click(page, CDlgChannelConfig::IDC_CHECK_DISPLAY);
      } else {
        // Listed by number: the channel left out leaves a gap, the others keep their rows.
        EXPECT_EQ(Listed(tree), AllChannelsBut(channel));
        tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
        Settle();
        const int last = channel == kNvrChannels ? 15 : 16;
        EXPECT_EQ(DlgItem<QLineEdit>(page, CDlgChannelConfig::IDC_EDIT_TITLE2)->text(),
                  QStringLiteral("Camera %1").arg(last));
        EXPECT_TRUE(IsDlgButtonChecked(page, CDlgChannelConfig::IDC_CHECK_DISPLAY));
      }
      ASSERT_TRUE(window.Save());
    }
    EXPECT_EQ(SectionsThatDiffer(expected, NvrWholeConfig(nvr.Port())), "");
  }
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

// An NVR whose lists have gaps: no display row for channel 5, no video row for
// channel 2. Each page lists the channels its list holds, by number, and a
// save sends the lists back as they were, channel 16 included.
TEST(ChannelRows, ListsWithGapsAreShownAndSentByChannelNumber) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  std::string channels = NvrSectionText(nvr.Port(), NVR_SECTION_CHANNELCFG);
  for (const char* row : {"<channeldetail id=\"5\" name1enable", "<channeldetail id=\"2\">"}) {
    const size_t at = channels.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    const bool video = std::string(row).back() == '>';
    const std::string end = video ? "</channeldetail>" : "/>";
    channels.erase(at, channels.find(end, at) + end.size() - at);
  }
  {
    OpenLink side(nvr.Port());
    ASSERT_EQ(side.link.SetConfig(NVR_SECTION_CHANNELCFG, channels.data(), static_cast<int>(channels.size())), 0);
    const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
    ASSERT_TRUE(ack.has_value());
    ASSERT_EQ(ack->status, 0);
  }
  const std::string start = NvrWholeConfig(nvr.Port());

  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  EXPECT_EQ(g_ChannelCfg.displayCount, 15u);
  EXPECT_EQ(g_ChannelCfg.videoCount, 15u);
  EXPECT_EQ(Listed(window.PageOf<CDlgChannelConfig>(kChannelTab)->GetTree()), AllChannelsBut(5));
  auto* video = window.PageOf<CDlgParamConfig>(kParamTab);
  QTreeWidget* tree = video->GetTree();
  EXPECT_EQ(Listed(tree), AllChannelsBut(2));
  // The second item is channel 3's: its own main stream shows.
  tree->setCurrentItem(tree->topLevelItem(1));
  Settle();
  EXPECT_EQ(GetCurSel(video, CDlgParamConfig::IDC_COMBO_RESOLUTION), g_ChannelCfg.video[2].mainstream.resolution - 1);
  ASSERT_TRUE(window.Save());
  EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "");
}
