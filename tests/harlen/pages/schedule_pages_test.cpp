// The video parameter and record parameter pages against the fake NVR:
// streams, record and picture schedules and record parameters filled, edited,
// saved and read back, and the schedule block's rules.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/sched_grid_ctrl.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/channels/schedule_panel.h"
#include "harlen/pages/common/dlg_copy_to.h"
#include "pages/page_fixture.h"
#include "support/modal_driver.h"

namespace {

// Tab indexes into the main window's tab control. PageOf, setCurrentIndex and GetPage all take
// them.
enum Tab { kParamTab = 3, kRecordTab = 8 };

// Compares every cell of every day and returns false at the first mismatch. For example, a table
// of 3s with a single 0 gives false for value 3. A table whose cells array has no days gives true.
bool AllCells(const SchedTable& table, SchedCell value) {
  for (const auto& day : table.cells) {
    for (SchedCell cell : day) {
      if (cell != value) return false;
    }
  }
  return true;
}

using SchedulePages = NvrPagesTest;

}  // namespace

// Walks the video page through four stages: the main stream of channel 1 as shown, sub stream
// edits on channel 2, the inert event stream, and channel 2's record schedule set to all day and
// copied to other channels. It then paints one cell on channel 3 and saves, checking what the NVR
// read back.
TEST_F(SchedulePages, VideoPageEditsStreamsAndTheRecordSchedule) {
  auto* page = PageOf<CDlgParamConfig>(kParamTab);
  QTreeWidget* tree = page->GetTree();
  // ASSERT stops the test before topLevelItem(3) is reached when the tree has fewer rows than
  // configured channels.
  ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(g_ChannelCfg.videoCount));
  // The expected row text includes the trailing spaces, so the comparison is exact.
  EXPECT_EQ(tree->topLevelItem(3)->text(0), QStringLiteral("CAM4       "));
  const ChannelStream main1 = g_ChannelCfg.video[0].mainstream;
  // The resolution combo index is the stored resolution minus one. For example, a stored 7 shows
  // as index 6.
  EXPECT_EQ(GetCurSel(page, CDlgParamConfig::IDC_COMBO_RESOLUTION), main1.resolution - 1);
  EXPECT_EQ(DlgItem<QLabel>(page, CDlgParamConfig::IDC_STATIC_FPS)->text(),
            QStringLiteral("%1 FPS").arg(main1.framerate));

  // A rate above the slider's usual 25 widens it: shown as it is, and merely
  // showing it stores nothing.
  g_ChannelCfg.video[1].auxstream.framerate = 30;
  // Switching the current tree row makes the page show channel 2. Settle lets it refill before the
  // slider and label are read.
  tree->setCurrentItem(tree->topLevelItem(1));
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_STREAM, CDlgParamConfig::kSubStream);
  Settle();
  EXPECT_EQ(page->GetSlider()->value(), 30);
  EXPECT_EQ(DlgItem<QLabel>(page, CDlgParamConfig::IDC_STATIC_FPS)->text(), QStringLiteral("30 FPS"));
  EXPECT_EQ(g_ChannelCfg.video[1].auxstream.framerate, 30) << "merely shown";
  // The user's move is stored; resolution and bit-rate type too.
  page->GetSlider()->setFocus();
  // One Left step lowers the slider by one, and the page writes the new rate straight into
  // g_ChannelCfg: 30 becomes 29.
  QTest::keyClick(page->GetSlider(), Qt::Key_Left);
  EXPECT_EQ(g_ChannelCfg.video[1].auxstream.framerate, 29);
  // Index 6 is stored as 7, the same one-off mapping the first check reads.
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_RESOLUTION, 6);  // CIF
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_RATE_TYPE, 1);
  EXPECT_EQ(g_ChannelCfg.video[1].auxstream.resolution, 7);
  EXPECT_EQ(g_ChannelCfg.video[1].auxstream.coderatetype, 1);
  // "事件录像" shows and stores nothing.
  const ChannelVideo before = g_ChannelCfg.video[1];
  // `before` is a byte copy of channel 2's record. The memcmp over its full size shows that
  // selecting the event stream and changing the resolution wrote nothing.
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_STREAM, CDlgParamConfig::kEventStream);
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_RESOLUTION, 2);
  EXPECT_EQ(std::memcmp(&before, &g_ChannelCfg.video[1], sizeof before), 0);

  // The record schedule of channel 2: recording on, all day of alarm recording.
  if (!IsDlgButtonChecked(page, CDlgParamConfig::IDC_CHECK_RECORD)) Click(page, CDlgParamConfig::IDC_CHECK_RECORD);
  EXPECT_TRUE(page->GetDlgItem(CDlgParamConfig::IDC_CHECK_ALLDAY)->isEnabled());
  EXPECT_FALSE(page->GetDlgItem(CDlgParamConfig::IDC_COMBO_DELAY)->isEnabled()) << "no record holds the delay";
  EXPECT_FALSE(page->GetDlgItem(CDlgParamConfig::IDC_BTN_COPY_STREAM)->isEnabled()) << "the PTZ block's, as its block";
  // Kind index 2 is written to the cells as 3, the index plus one, which is what AllCells checks
  // for.
  SetCurSel(page, CDlgParamConfig::IDC_COMBO_ALLDAY, 2);
  // Checking "All day" fills the whole of channel 2's table (tables[1]) at once and disables the
  // grid.
  Click(page, CDlgParamConfig::IDC_CHECK_ALLDAY);
  EXPECT_TRUE(AllCells(g_ChannelCfg.recordScheme.tables[1], 3));
  EXPECT_FALSE(page->Schedule().Grid()->isEnabled());
  EXPECT_FALSE(page->GetDlgItem(1060)->isEnabled());
  // Copy it to channels 1, 2 and 4: 1 and 4 change.
  const SchedTable third = g_ChannelCfg.recordScheme.tables[2];
  // The handler is registered before the click that opens the copy dialog, and it drives that
  // dialog once it is shown.
  OnNextModal<CDlgCopyTo>([](CDlgCopyTo* dlg) {
    // Boxes 0, 1 and 3 are channels 1, 2 and 4. Channel 2 receives its own table unchanged, so
    // only tables[0] and tables[3] visibly change.
    for (int box : {0, 1, 3}) Click(dlg, CDlgCopyTo::kBoxIds[box]);
    Click(dlg, IDOK);
  });
  Click(page, CDlgParamConfig::IDC_BTN_COPY_SCHEDULE);
  EXPECT_TRUE(AllCells(g_ChannelCfg.recordScheme.tables[0], 3));
  EXPECT_TRUE(AllCells(g_ChannelCfg.recordScheme.tables[3], 3));
  EXPECT_EQ(std::memcmp(&third, &g_ChannelCfg.recordScheme.tables[2], sizeof third), 0);

  // Channel 3: a motion cell painted with the legend's second button.
  tree->setCurrentItem(tree->topLevelItem(2));
  Settle();
  // "All day" must be unchecked so the grid is enabled and takes the click.
  if (IsDlgButtonChecked(page, CDlgParamConfig::IDC_CHECK_ALLDAY)) Click(page, CDlgParamConfig::IDC_CHECK_ALLDAY);
  if (!IsDlgButtonChecked(page, CDlgParamConfig::IDC_CHECK_RECORD)) Click(page, CDlgParamConfig::IDC_CHECK_RECORD);
  Click(page, 1061);
  CSchedGridCtrl* grid = page->Schedule().Grid();
  const SchedCell before5 = g_ChannelCfg.recordScheme.tables[2].cells[5][12];
  // The grid's column 13 maps to cells[5][12]: grid columns run one past the table index, just as
  // GetCell(2, 8) reads cells[2][7] in the last test.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(5, 13).center());
  // The paint may reach the table after mouseClick returns, so the check polls until the cell
  // differs from its earlier value.
  ASSERT_TRUE(WaitFor([&] { return g_ChannelCfg.recordScheme.tables[2].cells[5][12] != before5; }));
  const SchedCell painted = g_ChannelCfg.recordScheme.tables[2].cells[5][12];
  // Either 2 or 0 is accepted here. The read-back check compares against whatever value was
  // painted, not a fixed kind.
  EXPECT_TRUE(painted == 2 || painted == 0) << painted;

  // SaveAndReadBack fills `stored` with what the NVR took, so these checks read the saved copy
  // rather than g_ChannelCfg.
  Records stored;
  SaveAndReadBack(stored);
  EXPECT_EQ(stored.channel->video[1].auxstream.framerate, 29);
  EXPECT_EQ(stored.channel->video[1].auxstream.resolution, 7);
  EXPECT_TRUE(AllCells(stored.channel->recordScheme.tables[0], 3));
  EXPECT_TRUE(AllCells(stored.channel->recordScheme.tables[1], 3));
  // Channel 2's table was saved with enable 1 because its record box was left checked.
  EXPECT_EQ(stored.channel->recordScheme.tables[1].enable, 1);
  EXPECT_EQ(stored.channel->recordScheme.tables[2].cells[5][12], painted);
}

TEST_F(SchedulePages, RecordPageEditsRecordAndPictureParametersAndTheGrabSchedule) {
  // The record page's tree has a fixed 16 rows, unlike the video page, which follows videoCount.
  auto* page = PageOf<CDlgRecParam>(kRecordTab);
  QTreeWidget* tree = page->GetTree();
  EXPECT_EQ(tree->topLevelItemCount(), 16);
  const RecordParamEntry first = g_ChannelCfg.recordParam.entries[0];
  // The duration edit shows channel 1's lastseconds as plain decimal text.
  EXPECT_EQ(DlgItem<QLineEdit>(page, CDlgRecParam::IDC_EDIT_DURATION)->text(), QString::number(first.lastseconds));

  tree->setCurrentItem(tree->topLevelItem(4));
  Settle();
  if (!IsDlgButtonChecked(page, CDlgRecParam::IDC_CHECK_RECORD)) Click(page, CDlgRecParam::IDC_CHECK_RECORD);
  // The pre-record edit takes what its field takes: 0 to 9 seconds.
  const QString prerecord = DlgItem<QLineEdit>(page, CDlgRecParam::IDC_EDIT_PRERECORD)->text();
  // The refused "12" leaves the edit's earlier text unchanged. The later "9" is accepted and
  // written to cachseconds.
  Type(page, CDlgRecParam::IDC_EDIT_PRERECORD, QStringLiteral("12"));
  EXPECT_EQ(DlgItem<QLineEdit>(page, CDlgRecParam::IDC_EDIT_PRERECORD)->text(), prerecord);
  Type(page, CDlgRecParam::IDC_EDIT_PRERECORD, QStringLiteral("9"));
  EXPECT_EQ(g_ChannelCfg.recordParam.entries[4].cachseconds, 9);
  // A duration below its 5 seconds is not stored, and OK asks for it to be mended.
  const uint16_t duration = g_ChannelCfg.recordParam.entries[4].lastseconds;
  // 4 is below the minimum, so lastseconds keeps its earlier value while the edit still holds the
  // 4.
  Type(page, CDlgRecParam::IDC_EDIT_DURATION, QStringLiteral("4"));
  EXPECT_EQ(g_ChannelCfg.recordParam.entries[4].lastseconds, duration);
  // Clearing the fake NVR's log makes Count("SET ") count only what this OK sends.
  nvr.Command("clear");
  Click(g_pDlgMain, IDOK);
  EXPECT_EQ(answerer.Messages(), QStringList{harlenres::LoadString(IDS_MSG_NUMBER_INVALID)});
  EXPECT_EQ(nvr.Count("SET "), 0) << "nothing saved";
  // The answerer's messages are emptied so later checks start from nothing.
  answerer.Clear();
  Type(page, CDlgRecParam::IDC_EDIT_DURATION, QStringLiteral("40"));
  EXPECT_EQ(g_ChannelCfg.recordParam.entries[4].lastseconds, 40);
  Type(page, CDlgRecParam::IDC_EDIT_EXPIRY, QStringLiteral("45"));
  SetCurSel(page, CDlgRecParam::IDC_COMBO_REC_STREAM, 1);
  if (!IsDlgButtonChecked(page, CDlgRecParam::IDC_CHECK_GRAB)) Click(page, CDlgRecParam::IDC_CHECK_GRAB);
  SetCurSel(page, CDlgRecParam::IDC_COMBO_QUALITY, 5);
  Type(page, CDlgRecParam::IDC_EDIT_INTERVAL, QStringLiteral("30"));
  if (!IsDlgButtonChecked(page, CDlgRecParam::IDC_CHECK_SCHEDULE)) Click(page, CDlgRecParam::IDC_CHECK_SCHEDULE);
  // As on the video page, kind index 2 fills the picture schedule of channel 5 (tables[4]) with 3.
  SetCurSel(page, CDlgRecParam::IDC_COMBO_ALLDAY, 2);
  Click(page, CDlgRecParam::IDC_CHECK_ALLDAY);
  EXPECT_FALSE(page->Schedule().Grid()->isEnabled());
  EXPECT_TRUE(AllCells(g_ChannelCfg.pictureScheme.tables[4], 3));

  // The record group off: its controls disabled and 0 stored.
  tree->setCurrentItem(tree->topLevelItem(6));
  Settle();
  // The box is first made checked, then clicked once more, so it ends unchecked whatever the
  // channel loaded with.
  if (!IsDlgButtonChecked(page, CDlgRecParam::IDC_CHECK_RECORD)) Click(page, CDlgRecParam::IDC_CHECK_RECORD);
  Click(page, CDlgRecParam::IDC_CHECK_RECORD);
  for (int id : {1007, 1004, 1005, 1003, 1006}) EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  EXPECT_EQ(g_ChannelCfg.recordParam.entries[6].enable, 0);

  Records stored;
  SaveAndReadBack(stored);
  // `record` refers into the read-back copy; entries[4] is channel 5, edited above.
  const RecordParamEntry& record = stored.channel->recordParam.entries[4];
  EXPECT_EQ(record.enable, 1);
  EXPECT_EQ(record.stream, 1);
  EXPECT_EQ(record.expiredays, 45);
  EXPECT_EQ(stored.channel->pictureParam.entries[4].quality, 5);
  EXPECT_EQ(stored.channel->pictureParam.entries[4].interval, 30);
  EXPECT_TRUE(AllCells(stored.channel->pictureScheme.tables[4], 3));
  EXPECT_EQ(stored.channel->recordParam.entries[6].enable, 0);
  EXPECT_EQ(record.cachseconds, 9);
  EXPECT_EQ(record.lastseconds, 40);
}

// "All day" and its kind show the schedule of the channel shown: checked with
// its kind when one kind fills the whole schedule, else unchecked; showing a
// channel changes none of its cells.
TEST_F(SchedulePages, AllDayShowsTheScheduleOfTheChannelShown) {
  // Each case gives a trace name, the tab, the schedule list that page's grid shows, and the ids
  // of its "All day" box and kind combo.
  struct Case {
    const char* page;
    int tab;
    SchedList* list;
    int allDay, kind;
  };
  const Case cases[] = {
      {"video", kParamTab, &g_ChannelCfg.recordScheme, CDlgParamConfig::IDC_CHECK_ALLDAY,
       CDlgParamConfig::IDC_COMBO_ALLDAY},
      {"record", kRecordTab, &g_ChannelCfg.pictureScheme, CDlgRecParam::IDC_CHECK_ALLDAY,
       CDlgRecParam::IDC_COMBO_ALLDAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Channel 2 all day of alarm recording, channel 3 one timed hour; both enabled.
    SchedTable& allDay = c.list->tables[1];
    SchedTable& oneHour = c.list->tables[2];
    allDay.enable = oneHour.enable = 1;
    for (auto& day : allDay.cells) std::fill(std::begin(day), std::end(day), SchedCell{3});
    for (auto& day : oneHour.cells) std::fill(std::begin(day), std::end(day), SchedCell{0});
    // One timed cell means channel 3 is not one kind everywhere, so its "All day" must show
    // unchecked.
    oneHour.cells[2][7] = 1;
    const SchedTable oneHourBefore = oneHour;

    g_pDlgMain->GetTab()->setCurrentIndex(c.tab);
    CRgbDialog* page = g_pDlgMain->GetPage(c.tab);
    QTreeWidget* tree = nullptr;
    CSchedGridCtrl* grid = nullptr;
    // The page's class decides which cast succeeds. Both classes expose a tree and a schedule
    // grid, each through its own type.
    if (auto* video = dynamic_cast<CDlgParamConfig*>(page)) {
      tree = video->GetTree();
      grid = video->Schedule().Grid();
    } else if (auto* record = dynamic_cast<CDlgRecParam*>(page)) {
      tree = record->GetTree();
      grid = record->Schedule().Grid();
    }
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(grid, nullptr);
    // Shown in turn, twice: what each channel's schedule is, never what the channel before had.
    const struct {
      int item;
      bool allDay;
      int kind;
    } shown[] = {{1, true, 2}, {2, false, 0}, {1, true, 2}, {2, false, 0}};
    for (const auto& channel : shown) {
      tree->setCurrentItem(tree->topLevelItem(channel.item));
      Settle();
      EXPECT_EQ(IsDlgButtonChecked(page, c.allDay), channel.allDay) << channel.item;
      EXPECT_EQ(GetCurSel(page, c.kind), channel.kind) << channel.item;
      // The kind combo is enabled only while "All day" is checked, and the grid only while it is
      // not.
      EXPECT_EQ(page->GetDlgItem(c.kind)->isEnabled(), channel.allDay) << channel.item;
      EXPECT_EQ(grid->isEnabled(), !channel.allDay) << channel.item;
    }
    // GetCell's column is one past the table index, so (2, 8) reads the cells[2][7] set above.
    EXPECT_EQ(grid->GetCell(2, 8), 1);
    EXPECT_EQ(std::memcmp(&oneHour, &oneHourBefore, sizeof oneHour), 0) << "shown, not filled";
  }
}
