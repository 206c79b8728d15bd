// The texts the main window writes of itself, in both of Harlen's languages:
// the line under the pages fits its room whatever the shown page could not
// read, lists of sections read as lists do in each language, and a save not
// taken whole says what was saved as well as what was not.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/controls/rgb_page.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "pages/stand_alone_window.h"
#include "support/modal_answerer.h"

namespace {

struct Language {
  const char* name;
  bool english;
  const char* sections;  // channels, network and DDNS as a list
  const char* report;    // a save that the NVR took in part
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

const Language kLanguages[] = {
    {"Chinese", false, "通道配置、网络参数、DDNS",
     "以下配置已保存到NVR：\n通道配置、DDNS\n\nNVR拒绝了以下配置：\n网络参数\n\n以下配置未能从NVR读取，未保存：\n用户信"
     "息"},
    {"English", true, "Channels, Network, DDNS",
     "These settings were saved to the NVR:\nChannels, DDNS\n\nThe NVR refused these settings:\nNetwork\n\n"
     "These settings were not read from the NVR and were not saved:\nUsers"},
};

class MessageTexts : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (GetParam().english) {
      ASSERT_TRUE(harlenres::LoadLanguageLibrary("Lorvan_En.dll"));
    }
  }
  void TearDown() override { harlenres::FreeLanguageLibrary(); }
};

}  // namespace

TEST_P(MessageTexts, ListsAndSaveReportsReadAsTheLanguageWritesThem) {
  EXPECT_EQ(SectionNamesText({NVR_SECTION_CHANNELCFG, NVR_SECTION_NETWORK, NVR_SECTION_DDNS}),
            QString::fromUtf8(GetParam().sections));
  SaveOutcome outcome;
  outcome.taken = {NVR_SECTION_CHANNELCFG, NVR_SECTION_DDNS};
  outcome.refused = {NVR_SECTION_NETWORK};
  outcome.unread = {NVR_SECTION_USERCFG};
  EXPECT_EQ(SaveReportText(outcome, false), QString::fromUtf8(GetParam().report));
}

// Whatever the shown page could not read (at the most: every section it
// shows, named under both heads), the line fits the room it has beside
// the buttons, wrapped.
TEST_P(MessageTexts, TheLineUnderEveryPageFitsItsRoom) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());
  const auto* line = qobject_cast<const QLabel*>(g_pDlgMain->GetDlgItem(CDlgMain::IDC_STATIC_NOT_READ));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->wordWrap());
  const QFontMetrics metrics(line->font());
  for (int tab = 0; tab < CDlgMain::kPageCount; ++tab) {
    const auto* page = dynamic_cast<const CRgbPage*>(g_pDlgMain->GetPage(tab));
    ASSERT_NE(page, nullptr);
    const std::vector<int> sections = page->NotRead().Sections();
    const QString text = NotReadLineText(sections, sections);
    const QRect needed = metrics.boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, text);
    EXPECT_LE(needed.height(), line->height()) << "tab " << tab << ": " << text.toStdString();
    EXPECT_LE(needed.width(), line->width()) << "tab " << tab;
  }
}

INSTANTIATE_TEST_SUITE_P(Harlen, MessageTexts, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });
