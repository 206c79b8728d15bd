// The manual record window against the fake NVR: its own link, the record
// modes shown and chosen per channel and by row, the list sent back and its
// answer awaited, and the main window's next OK keeping what it sent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/main/window_link.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/pages/windows/dlg_manual_record_config.h"
#include "link_fixture.h"
#include "pages/own_link_fixture.h"
#include "records_fixture.h"

namespace {

using Dlg = CDlgManualRecordConfig;

class ManualRecord : public OwnLinkWindowTest {
 protected:
  // Shown, and the NVR's list shown in it.
  Dlg* Open() {
    EXPECT_EQ(HL_ManualRecConfig(), 1);
    Dlg* dlg = g_pDlgManualRecord;
    // The boxes are set in the same step that reads the list.
    EXPECT_TRUE(WaitFor([&] { return dlg->IsListRead(); }));
    return dlg;
  }
  // OK, and the window closed once the NVR took the list.
  static bool Save(Dlg* dlg) {
    Click(dlg, IDOK);
    return WaitFor([&] { return !dlg->isVisible(); });
  }
  // The fixture's modes back on the NVR.
  void Restore() {
    const std::string list = NvrFixtureRecordDriven();
    OpenLink side(nvr.Port());
    ASSERT_EQ(side.link.SetConfig(NVR_SECTION_RECORDDRIVEN, list.data(), static_cast<int>(list.size())), 0);
    const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
    ASSERT_TRUE(ack.has_value() && ack->status == 0);
  }
  static std::string NvrFixtureRecordDriven() {
    std::string rows;
    for (int no = 1; no <= 16; ++no)
      rows += "<Channel no=\"" + std::to_string(no) + "\" mode=\"" + std::to_string(no % 4) + "\" />";
    return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven>" + rows + "</RecordDriven>\n";
  }
  // Every link to the NVR has ended: what a window sent over its link before
  // it dropped the link is logged by then.
  bool EveryLinkEnded() {
    return WaitFor([&] { return nvr.Command("connections") == "OK 0"; });
  }
  static bool Checked(Dlg* dlg, int row, int channel) { return IsDlgButtonChecked(dlg, Dlg::BoxId(row, channel)); }
  static void Click(Dlg* dlg, int id) { DlgItem<QAbstractButton>(dlg, id)->click(); }

  // The modes the NVR now holds for the 16 channels.
  std::vector<uint32_t> StoredModes() {
    Records stored;
    EXPECT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
    std::vector<uint32_t> modes;
    for (const RecordDrivenEntry& entry : stored.channel->recordDriven.entries) modes.push_back(entry.mode);
    return modes;
  }
};

}  // namespace

TEST_F(ManualRecord, ShowsTheModesAndSendsTheChosenOnes) {
  Dlg* dlg = Open();
  EXPECT_EQ(nvr.Take("GET"), "GET 18");
  // The fixture's channels run through the modes 1, 2, 3, 0.
  const struct {
    int channel;
    int row;
  } shown[] = {{0, Dlg::kSchedule}, {1, Dlg::kManual}, {2, Dlg::kAlarm}, {3, Dlg::kOff}};
  for (const auto& s : shown) {
    for (int row = 0; row < Dlg::kRows; ++row)
      EXPECT_EQ(Checked(dlg, row, s.channel), row == s.row) << s.channel << " " << row;
  }

  // "全" of the manual row: every channel manual, the other rows and "全" boxes cleared.
  Click(dlg, Dlg::kAllIds[Dlg::kOff]);
  Click(dlg, Dlg::kAllIds[Dlg::kManual]);
  EXPECT_FALSE(IsDlgButtonChecked(dlg, Dlg::kAllIds[Dlg::kOff]));
  for (int channel = 0; channel < Dlg::kChannels; ++channel) {
    EXPECT_TRUE(Checked(dlg, Dlg::kManual, channel));
    EXPECT_FALSE(Checked(dlg, Dlg::kOff, channel));
    EXPECT_EQ(dlg->List().entries[channel].mode, 2u);
  }
  // Channel 5 off, channel 6 alarm linkage.
  Click(dlg, Dlg::BoxId(Dlg::kOff, 4));
  Click(dlg, Dlg::BoxId(Dlg::kAlarm, 5));
  EXPECT_FALSE(Checked(dlg, Dlg::kManual, 4));
  EXPECT_EQ(dlg->List().entries[4].mode, 0u);
  ASSERT_TRUE(Save(dlg));
  EXPECT_EQ(dlg->GetLink(), nullptr) << "the link goes with the window";
  ASSERT_FALSE(nvr.Take("SET 18").empty());
  std::vector<uint32_t> expected(16, 2);
  expected[4] = 0;  // off reaches the NVR
  expected[5] = 3;
  EXPECT_EQ(StoredModes(), expected);

  // Shown again: a new link, the boxes as the NVR now has them, off included.
  nvr.Command("clear");
  dlg = Open();
  EXPECT_EQ(nvr.Take("CONNECT"), "CONNECT");
  EXPECT_TRUE(Checked(dlg, Dlg::kOff, 4));
  EXPECT_TRUE(Checked(dlg, Dlg::kAlarm, 5));
  EXPECT_FALSE(Checked(dlg, Dlg::kManual, 5)) << "boxes of the earlier showing are cleared";

  // Cancel sends nothing.
  Click(dlg, Dlg::kAllIds[Dlg::kSchedule]);
  Click(dlg, IDCANCEL);
  ASSERT_TRUE(EveryLinkEnded()) << "Cancel drops the window's link";
  EXPECT_EQ(nvr.Count("SET"), 0);
}

// The NVR's list lacks channel 1: every other channel shows its own mode,
// channel 16's too; channel 1's boxes are disabled, "全" leaves it out, and
// the list goes back without it.
TEST_F(ManualRecord, AListWithAGapShowsEveryChannelByItsNumber) {
  std::string rows;
  for (int no = 2; no <= 16; ++no)
    rows += "<Channel no=\"" + std::to_string(no) + "\" mode=\"" + (no == 16 ? "3" : "2") + "\" />";
  const std::string list = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven>" + rows + "</RecordDriven>\n";
  {
    OpenLink side(nvr.Port());
    ASSERT_EQ(side.link.SetConfig(18, list.data(), static_cast<int>(list.size())), 0);
    const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
    ASSERT_TRUE(ack.has_value() && ack->status == 0);
  }
  Dlg* dlg = Open();
  EXPECT_EQ(dlg->List().count, 15u);
  for (int row = 0; row < Dlg::kRows; ++row) {
    EXPECT_FALSE(Checked(dlg, row, 0)) << row;
    EXPECT_FALSE(dlg->GetDlgItem(Dlg::BoxId(row, 0))->isEnabled()) << row;
  }
  EXPECT_TRUE(Checked(dlg, Dlg::kManual, 1));
  EXPECT_TRUE(Checked(dlg, Dlg::kAlarm, 15)) << "channel 16, past the count";
  EXPECT_FALSE(Checked(dlg, Dlg::kOff, 15));
  Click(dlg, Dlg::kAllIds[Dlg::kSchedule]);
  EXPECT_FALSE(Checked(dlg, Dlg::kSchedule, 0));
  ASSERT_TRUE(Save(dlg));
  Records stored;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
  const RecordDrivenList& driven = stored.channel->recordDriven;
  EXPECT_EQ(driven.count, 15u);
  EXPECT_EQ(driven.entries[0].used, 0u) << "channel 1 is not written";
  for (int channel = 1; channel < 16; ++channel) EXPECT_EQ(driven.entries[channel].mode, 1u) << channel;
}

// The NVR refuses the list, or does not answer it in time: said, and the
// window stays with the edit and its link (a list not answered, which the NVR
// may have taken, is read again and shown as the NVR holds it); OK again,
// once the NVR takes it, closes it.
TEST_F(ManualRecord, ARefusalOrNoAnswerIsSaidAndTheWindowStays) {
  const struct {
    const char* mode;
    QString said;
    bool kept;  // the NVR still holds what it held (one that does not answer may have taken it)
  } cases[] = {
      {"refuse 18", QStringLiteral("NVR拒绝了以下配置：\n手动录像"), true},
      {"unanswered 4382",
       QStringLiteral("NVR没有在等待时间内应答以下配置，可能已经接受：\n手动录像\n\n"
                      "正在重新从NVR读取配置，读取之前不保存任何配置。"),
       false},
  };
  WindowLink::SetAnswerWait(1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Dlg* dlg = Open();
    Click(dlg, Dlg::BoxId(Dlg::kAlarm, 1));
    ASSERT_EQ(nvr.Command(std::string("mode ") + c.mode), "OK");
    answerer.Clear();
    nvr.Command("clear");
    Click(dlg, IDOK);
    EXPECT_FALSE(dlg->GetDlgItem(IDOK)->isEnabled()) << "while the answer is awaited";
    ASSERT_TRUE(WaitFor([&] { return !answerer.Messages().isEmpty(); }));
    EXPECT_EQ(answerer.Messages(), QStringList{c.said});
    if (c.kept) {
      EXPECT_EQ(nvr.Count("GET 18"), 0) << "a refused list is not read again";
    } else {
      EXPECT_TRUE(WaitFor([&] { return nvr.Count("GET 18") == 1; })) << "a list the NVR may have taken is read again";
    }
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->GetLink(), nullptr);
    EXPECT_TRUE(dlg->GetDlgItem(IDOK)->isEnabled());
    EXPECT_EQ(dlg->List().entries[1].mode, 3u) << "the edit stays";
    if (c.kept) {
      EXPECT_EQ(StoredModes()[1], 2u) << "the NVR holds what it held";
    } else {
      ASSERT_TRUE(WaitFor([&] { return dlg->IsListRead(); })) << "read again";
      EXPECT_TRUE(Checked(dlg, Dlg::kAlarm, 1)) << "as the NVR took it";
    }
    ASSERT_EQ(nvr.Command("mode normal"), "OK");
    if (std::string(c.mode).rfind("unanswered", 0) == 0) {
      // The NVR that lost a request has lost the connection: OK goes over a new one.
      Click(dlg, IDCANCEL);
      dlg = Open();
      Click(dlg, Dlg::BoxId(Dlg::kAlarm, 1));
    }
    ASSERT_TRUE(Save(dlg));
    EXPECT_EQ(StoredModes()[1], 3u);
    ASSERT_NO_FATAL_FAILURE(Restore());
  }
  WindowLink::SetAnswerWait(0);
}

// An OK while the list is read again after an OK the NVR did not answer
// sends nothing: it says that nothing was saved, and the window stays with
// its edit, as the main and IP channel windows do.
TEST_F(ManualRecord, AnOkWhileTheListIsReadAgainSaysNothingWasSavedAndStays) {
  WindowLink::SetAnswerWait(1000);
  Dlg* dlg = Open();
  Click(dlg, Dlg::BoxId(Dlg::kAlarm, 1));
  ASSERT_EQ(nvr.Command("mode silent"), "OK");  // neither the save nor the reading again is answered
  answerer.Clear();
  nvr.Command("clear");
  Click(dlg, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !answerer.Messages().isEmpty(); }));
  ASSERT_TRUE(WaitFor([&] { return nvr.Count("GET 18") == 1; })) << "read again";
  EXPECT_FALSE(dlg->IsListRead());
  answerer.Clear();
  nvr.Command("clear");
  Click(dlg, IDOK);
  EXPECT_EQ(answerer.Messages(), QStringList{harlenres::LoadString(IDS_MSG_SAVE_UNREAD)});
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_NE(dlg->GetLink(), nullptr) << "the reading goes on";
  EXPECT_EQ(dlg->List().entries[1].mode, 3u) << "the edit stays";
  EXPECT_EQ(nvr.Count("SET "), 0) << "nothing sent";
  ASSERT_EQ(nvr.Command("mode normal"), "OK");
  Click(dlg, IDCANCEL);
  WindowLink::SetAnswerWait(0);
}

// Channel 2 switched from manual to alarm linkage in the manual record
// window while the main configuration window shows the same NVR: the main
// window's next OK sends the NVR's modes back as the NVR now holds them.
TEST_F(ManualRecord, TheMainWindowsNextOkKeepsTheChange) {
  QWidget host;
  host.resize(900, 700);
  host.show();
  const std::string address = "127.0.0.1";
  ClearRecord(g_ChannelCfg);
  ASSERT_EQ(
      HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr.Port()), &host), 1);
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(NVR_SECTION_CHANNELCFG); }));
  ASSERT_EQ(g_ChannelCfg.recordDriven.entries[1].mode, 2u);

  Dlg* dlg = Open();
  ASSERT_TRUE(Checked(dlg, Dlg::kManual, 1));
  Click(dlg, Dlg::BoxId(Dlg::kAlarm, 1));
  ASSERT_TRUE(Save(dlg));
  ASSERT_EQ(StoredModes()[1], 3u);

  answerer.Clear();
  nvr.Command("clear");
  DlgItem<QAbstractButton>(g_pDlgMain, IDOK)->click();
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{QStringLiteral("保存成功")}; }))
      << answerer.Messages().join('|').toStdString();
  EXPECT_FALSE(nvr.Take("SET 6").empty());
  EXPECT_EQ(StoredModes()[1], 3u) << "not undone by the main window";
}

// The list was not read: the NVR answers nothing, refuses to give it, or is
// not there. OK sends nothing.
TEST_F(ManualRecord, AListThatWasNotReadIsNotSent) {
  ASSERT_EQ(nvr.Command("mode silent"), "OK");
  ASSERT_EQ(HL_ManualRecConfig(), 1);
  ASSERT_FALSE(nvr.Take("GET 18").empty());
  Click(g_pDlgManualRecord, IDOK);
  EXPECT_FALSE(g_pDlgManualRecord->isVisible());
  ASSERT_TRUE(EveryLinkEnded()) << "closed, the window dropped its link";
  EXPECT_EQ(nvr.Count("SET"), 0);
  ASSERT_EQ(nvr.Command("mode status 1"), "OK");
  ASSERT_EQ(HL_ManualRecConfig(), 1);
  ASSERT_TRUE(WaitFor([&] { return !answerer.Messages().isEmpty(); }));
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("未能从NVR读取配置！")});
  Click(g_pDlgManualRecord, IDOK);
  EXPECT_FALSE(g_pDlgManualRecord->isVisible());
  ASSERT_TRUE(EveryLinkEnded());
  EXPECT_EQ(nvr.Count("SET"), 0);
  ASSERT_EQ(nvr.Command("mode normal"), "OK");

  nvr.Stop();
  answerer.Clear();
  answerer.AnswerMessage(QMessageBox::Ok);
  ASSERT_EQ(HL_ManualRecConfig(), 1);
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("连接NVR失败")});
  Dlg* dlg = g_pDlgManualRecord;
  EXPECT_TRUE(dlg->isVisible()) << "shown all the same";
  Click(dlg, IDOK);
  EXPECT_EQ(dlg->GetLink(), nullptr);
}

TEST_F(ManualRecord, ClosingWhileTheNvrAnswersLeavesNothingBehind) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(HL_ManualRecConfig(), 1);
    Click(g_pDlgManualRecord, i % 2 == 0 ? IDCANCEL : IDOK);
  }
  QTest::qWait(100);  // replies of the dropped links still queued are let through and dropped
  EXPECT_EQ(g_pDlgManualRecord->GetLink(), nullptr);
}
