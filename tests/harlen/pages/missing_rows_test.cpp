// Rows an NVR did not send are not offered for an edit that would go
// nowhere: an NVR whose record parameters lack channel 2, whose picture-grab
// and schedule lists and motion detection hold eight channels, and which
// sends two alarm inputs and three system alarms. Every channel is listed;
// a group without a row is disabled, the channels around it take their own
// edits, and the save sends each list as it came with those edits.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>

#include "harlen/link/xml/field_text.h"
#include "harlen/pages/alarm/dlg_alarm_config.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/common/dlg_copy_to.h"
#include "list_mutations.h"
#include "pages/page_fixture.h"
#include "pages/stand_alone_window.h"
#include "support/modal_driver.h"

namespace {

enum Tab { kChannelTab = 1, kParamTab = 3, kAlarmTab = 6, kRecordTab = 8 };

// The list `name` of NvrLists() cut to its first `rows` rows (its count too).
void KeepFirst(TiXmlDocument& doc, const char* name, int rows) {
  for (const NvrList& list : NvrLists()) {
    if (std::string(list.name) != name) continue;
    TiXmlElement* parent = list_mutations::Parent(doc, list);
    ASSERT_NE(parent, nullptr) << name;
    const std::vector<TiXmlElement*> all = list_mutations::Rows(parent, list.row);
    for (size_t i = static_cast<size_t>(rows); i < all.size(); ++i) parent->RemoveChild(all[i]);
    if (list.counted) parent->SetAttribute("row", rows);
    return;
  }
  FAIL() << name;
}

void Choose(QTreeWidget* tree, int channel) {
  tree->setCurrentItem(tree->topLevelItem(channel - 1));
  Settle();
}

bool Enabled(CWnd* page, int id) { return page->GetDlgItem(id)->isEnabled(); }

}  // namespace

TEST(MissingRows, AreShownDisabledAndTheOthersTakeTheirEdits) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  TiXmlDocument doc;
  ASSERT_TRUE(ParseNvrWholeConfig(nvr.Port(), doc));
  for (const char* list : {"PictureParam", "PictureScheme", "RecordScheme", "motion channels"}) KeepFirst(doc, list, 8);
  KeepFirst(doc, "alarm inputs", 2);
  KeepFirst(doc, "system alarms", 3);
  TiXmlElement* records = doc.RootElement()
                              ->FirstChildElement("channelcfg")
                              ->FirstChildElement("RecordConfig")
                              ->FirstChildElement("RecordParam");
  records->RemoveChild(records->FirstChildElement("Config")->NextSiblingElement("Config"));  // channel 2
  records->SetAttribute("row", 15);
  {
    const std::string text = list_mutations::Printed(doc);
    OpenLink side(nvr.Port());
    ASSERT_EQ(side.link.SetConfig(NVR_SECTION_ALL, text.data(), static_cast<int>(text.size())), 0);
    const auto ack = side.log.Take(IsReply(NVRMC_CMD_SET_CONFIG_REPLY, -1));
    ASSERT_TRUE(ack.has_value() && ack->status == 0);
  }

  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());

  // The record page: channel 2 has no record parameters, channel 3 its own;
  // channel 9 its record parameters but no picture grab nor its schedule.
  auto* record = window.PageOf<CDlgRecParam>(kRecordTab);
  QTreeWidget* tree = record->GetTree();
  ASSERT_EQ(tree->topLevelItemCount(), 16) << "every channel of the NVR";
  Choose(tree, 2);
  EXPECT_FALSE(Enabled(record, CDlgRecParam::IDC_CHECK_RECORD));
  EXPECT_FALSE(IsDlgButtonChecked(record, CDlgRecParam::IDC_CHECK_RECORD));
  EXPECT_EQ(DlgItem<QLineEdit>(record, CDlgRecParam::IDC_EDIT_DURATION)->text(), QString());
  EXPECT_TRUE(Enabled(record, CDlgRecParam::IDC_CHECK_GRAB));
  Choose(tree, 3);
  ASSERT_TRUE(Enabled(record, CDlgRecParam::IDC_EDIT_EXPIRY));
  EXPECT_EQ(DlgItem<QLineEdit>(record, CDlgRecParam::IDC_EDIT_DURATION)->text(), QStringLiteral("33"));
  Type(record, CDlgRecParam::IDC_EDIT_EXPIRY, QStringLiteral("45"));
  Choose(tree, 9);
  EXPECT_TRUE(Enabled(record, CDlgRecParam::IDC_CHECK_RECORD));
  EXPECT_FALSE(Enabled(record, CDlgRecParam::IDC_CHECK_GRAB));
  EXPECT_FALSE(Enabled(record, CDlgRecParam::IDC_EDIT_INTERVAL));
  EXPECT_FALSE(Enabled(record, CDlgRecParam::IDC_CHECK_SCHEDULE));
  EXPECT_FALSE(Enabled(record, CDlgRecParam::IDC_BTN_COPY));

  // The video page's record schedule, and the channel page's motion detection.
  auto* video = window.PageOf<CDlgParamConfig>(kParamTab);
  Choose(video->GetTree(), 9);
  EXPECT_FALSE(Enabled(video, CDlgParamConfig::IDC_CHECK_RECORD));
  EXPECT_TRUE(Enabled(video, CDlgParamConfig::IDC_CHECK_VIDEO)) << "its streams are there";
  auto* channels = window.PageOf<CDlgChannelConfig>(kChannelTab);
  Choose(channels->GetTree(), 9);
  EXPECT_FALSE(Enabled(channels, CDlgChannelConfig::IDC_CHECK_MOTION));
  EXPECT_FALSE(Enabled(channels, CDlgChannelConfig::kAlarmIds[0][3]));
  EXPECT_TRUE(Enabled(channels, CDlgChannelConfig::IDC_CHECK_VIDEOLOSS));
  Choose(channels->GetTree(), 1);
  int boxes = -1;
  OnNextModal<CDlgCopyTo>([&](CDlgCopyTo* copy) {
    boxes = 0;
    for (int id : CDlgCopyTo::kBoxIds) boxes += copy->GetDlgItem(id)->isVisible() ? 1 : 0;
    Click(copy, IDCANCEL);
  });
  Click(channels, CDlgChannelConfig::kAlarmIds[0][3]);
  EXPECT_EQ(boxes, 8) << "a copy reaches the channels the motion list holds";

  // The alarm page: input 3 and exception 4 were not sent.
  auto* alarms = window.PageOf<CDlgAlarmConfig>(kAlarmTab);
  SetCurSel(alarms, CDlgAlarmConfig::IDC_COMBO_INPUT, 2);
  SetCurSel(alarms, CDlgAlarmConfig::IDC_COMBO_EXCEPTION, 3);
  Settle();
  EXPECT_FALSE(Enabled(alarms, CDlgAlarmConfig::IDC_CHECK_HANDLE));
  EXPECT_FALSE(Enabled(alarms, CDlgAlarmConfig::IDC_CHECK_MONITOR));
  SetCurSel(alarms, CDlgAlarmConfig::IDC_COMBO_INPUT, 1);
  SetCurSel(alarms, CDlgAlarmConfig::IDC_COMBO_EXCEPTION, 2);
  Settle();
  EXPECT_TRUE(Enabled(alarms, CDlgAlarmConfig::IDC_CHECK_HANDLE));
  EXPECT_TRUE(Enabled(alarms, CDlgAlarmConfig::IDC_CHECK_MONITOR));

  ASSERT_TRUE(window.Save());
  Records stored;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
  const RecordParamList& params = stored.channel->recordParam;
  EXPECT_EQ(params.count, 15u);
  EXPECT_FALSE(params.Holds(1)) << "channel 2 is not written";
  EXPECT_EQ(params.entries[2].expiredays, 45) << "channel 3's edit reached the NVR";
  EXPECT_EQ(params.entries[15].lastseconds, 46) << "channel 16 kept";
  EXPECT_EQ(stored.channel->pictureParam.count, 8u);
  EXPECT_EQ(stored.channel->pictureScheme.count, 8u);
  EXPECT_EQ(stored.alarm->ipcAlarm[0].channelCount, 8);
  EXPECT_EQ(stored.alarm->inputCount, 2);
  EXPECT_EQ(stored.alarm->sysAlarmCount, 3);
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}
