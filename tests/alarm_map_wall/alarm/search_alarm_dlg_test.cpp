// The alarm search page: the device it searches (a local channel under its
// DevName, a relay device under MAC_DevName), the kind boxes, the span and the rows
// and notices of a query.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "alarm_map_wall/alarm/alarm_record.h"
#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_test_env.h"
#include "common/held_jobs.h"
#include "common/wait_for.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "platform/windows/window_text.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

class SearchAlarmDlgTest : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    page_ = std::make_unique<CSearchAlarmDlg>(&main_);
    ASSERT_TRUE(page_->Create(CSearchAlarmDlg::IDD, &main_));
    panel_.setParent(page_.get());
    page_->SetDeviceListPanel(nullptr, &panel_);
    main_.resize(1100, 720);
    page_->resize(1100, 720);
    main_.show();
    page_->show();
  }
  void TearDown() override {
    panel_.setParent(nullptr);
    page_.reset();
    AlarmTest::TearDown();
  }
  void Log(const std::vector<AlarmLogEntry>& entries) {
    AlarmLogQueue::Options options;
    options.programFolder = paths::ProgramFolder();
    options.clock = [] { return LocalTime(2026, 1, 5, 12); };
    AlarmLogQueue queue(options);
    for (const AlarmLogEntry& entry : entries) queue.Push(entry);
    queue.Save();
  }
  void Span(const QDateTime& start, const QDateTime& end) {
    qobject_cast<QDateTimeEdit*>(page_->GetDlgItem(CSearchAlarmDlg::IDC_START))->setDateTime(start);
    qobject_cast<QDateTimeEdit*>(page_->GetDlgItem(CSearchAlarmDlg::IDC_END))->setDateTime(end);
  }
  QCheckBox* Box(int id) { return qobject_cast<QCheckBox*>(page_->GetDlgItem(id)); }
  // A click on the box's square.
  void Click(int id) { QTest::mouseClick(Box(id), Qt::LeftButton, {}, QPoint(6, Box(id)->height() / 2)); }
  // The page's message, read and answered (a message stands until its OK).
  QString Notice() {
    const QString said = GetWindowTextW(page_->MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
    if (page_->MsgDlg()->isVisible()) page_->MsgDlg()->OnBnClickedOk();
    return said;
  }
  // "Query", and the wait (as a user waits) for its search to end.
  void Query() {
    if (page_->MsgDlg()->isVisible()) page_->MsgDlg()->OnBnClickedOk();  // the last query's message read
    page_->OnBnClickedQuery();
    EXPECT_TRUE(WaitFor([this] { return !page_->Querying(); }));
  }
  CSortListCtrl& List() { return *page_->GetList(); }

  QWidget main_;
  QWidget panel_;
  std::unique_ptr<CSearchAlarmDlg> page_;
};

const QDateTime kDayStart(QDate(2026, 1, 5), QTime(0, 0, 0));
const QDateTime kDayEnd(QDate(2026, 1, 5), QTime(23, 59, 59));

}  // namespace

TEST_F(SearchAlarmDlgTest, AQueryListsTheChosenDevicesAlarmsAndCountsThem) {
  // Its own panel shows on an extension monitor only; the form moves beside it.
  EXPECT_FALSE(panel_.isVisible());
  const QPoint title = page_->GetDlgItem(1223)->pos();
  page_->SetActive(1);
  EXPECT_TRUE(panel_.isVisible());
  EXPECT_EQ(panel_.geometry(), QRect(5, 5, 220, 710));
  EXPECT_EQ(page_->GetDlgItem(1223)->pos(), title + QPoint(230, 0));
  EXPECT_GE(page_->GetList()->x(), 230);
  page_->SetActive(0);
  EXPECT_FALSE(panel_.isVisible());
  EXPECT_EQ(GetWindowTextW(page_->GetDlgItem(1233)), "Please select device from device list in the left!");
  EXPECT_EQ(GetWindowTextW(Box(1217)), "Motion Detect");
  Query();
  EXPECT_EQ(Notice(), "Please select device to be queried!");

  const int64_t t = LocalTime(2026, 1, 5, 10, 30);
  Log({{"Front door", t, 14, "Motion Detect"},
       {"Front door", t + 1, 9, "USB Space Shortage"},
       {"Front door", t + 2, 1000, "odd"},
       {"id-Front door", t, 14, "not this one"}});
  page_->SetLocalDevice(&AddDevice("Front door"));
  EXPECT_EQ(page_->DeviceText(), "Front door") << "searched under the name the panel logs";
  Span(kDayStart, kDayEnd);
  EXPECT_TRUE(Box(CSearchAlarmDlg::IDC_ALL)->isChecked()) << "every kind at first";
  Query();
  EXPECT_EQ(Notice(), "Query complete!Total 1 alarm records!");
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 0), "Front door");
  EXPECT_EQ(List().GetItemText(0, 1), "Motion Detect");
  EXPECT_EQ(List().GetItemText(0, 2), "2026-01-05 10:30:00");
  EXPECT_EQ(List().GetItemText(0, 3), "Motion Detect");

  // Another device empties the list; a relay device is searched under its
  // server's MAC and its name as its server names it, and shown as the alarm
  // panel shows it: its name and its server's.
  RelayDevice& peer = AddRelayDevice("00-11-22-33-44-55", "192.168.1.9", "Yard");
  page_->SetRemoteDevice(&peer);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(page_->DeviceText(), "00-11-22-33-44-55_Yard");
  EXPECT_EQ(GetWindowTextW(page_->GetDlgItem(1233)), "Yard (Relay)");
  Log({{"00-11-22-33-44-55_Yard", t, 15, "IO Alarm"}, {"00-11-22-33-44-55_192.168.1.9", t + 1, 14, "earlier"}});
  Query();
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 0), "Yard (Relay)");
  EXPECT_EQ(List().GetItemText(1, 0), "Yard (Relay)") << "a log of an earlier version";
  page_->SetLocalDevice(nullptr);
  page_->SetRemoteDevice(nullptr);
  EXPECT_EQ(page_->DeviceText(), "00-11-22-33-44-55_Yard");
  // A local device again: shown and listed under its name.
  page_->SetLocalDevice(&g_lstDevInfo.front());
  EXPECT_EQ(GetWindowTextW(page_->GetDlgItem(1233)), "Front door");
  Query();
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 0), "Front door");

  // An inverted span is refused.
  Span(kDayEnd, kDayStart);
  Query();
  EXPECT_EQ(Notice(), "Wrong time range,please reset!");
}

TEST_F(SearchAlarmDlgTest, TheAllBoxAndTheKindBoxesFollowEachOther) {
  const int64_t t = LocalTime(2026, 1, 5, 10);
  Log({{"Gate", t, 14, "m"}, {"Gate", t + 1, 15, "i"}, {"Gate", t + 2, 2, "on"}});
  page_->SetLocalDevice(&AddDevice("Gate"));
  Span(kDayStart, kDayEnd);
  Click(CSearchAlarmDlg::IDC_ALL);  // off
  for (const auto& kind : CSearchAlarmDlg::kKindBoxes) EXPECT_FALSE(Box(kind.id)->isChecked()) << kind.id;
  Click(CSearchAlarmDlg::IDC_ALL);  // on
  for (const auto& kind : CSearchAlarmDlg::kKindBoxes) EXPECT_TRUE(Box(kind.id)->isChecked()) << kind.id;
  Click(1217);  // motion off: "All" goes off
  EXPECT_FALSE(Box(CSearchAlarmDlg::IDC_ALL)->isChecked());
  Query();
  EXPECT_EQ(page_->Results().size(), 2u);
  Click(CSearchAlarmDlg::IDC_ALL);
  Click(CSearchAlarmDlg::IDC_ALL);  // on and off again: every box off
  for (const auto& kind : CSearchAlarmDlg::kKindBoxes) EXPECT_FALSE(Box(kind.id)->isChecked()) << kind.id;
  Query();
  EXPECT_EQ(Notice(), "Query complete!Total 0 alarm records!");
  EXPECT_EQ(List().GetItemCount(), 0);
}

// Each kind box, alone, finds the alarms of its own code and shows that
// kind's text, as the page's rows of boxes are laid down; "All" finds the
// fourteen kinds together and nothing else.
TEST_F(SearchAlarmDlgTest, EachKindBoxFindsItsOwnCode) {
  const struct {
    int box;
    const char* label;
    int code;
  } boxes[] = {
      {1229, "Device Disconneted", 1},
      {1217, "Motion Detect", 14},
      {1228, "Alarm input high to low", 15},
      {1210, "Alarm input low to high", 16},
      {1211, "Device Connected", 2},
      {1213, "Video lost", 12},
      {1216, "Video block", 13},
      {1227, "SD1 not Ready", 6},
      {1230, "SD1 Ready", 5},
      {1212, "SD2 not Ready", 8},
      {1231, "SD2 Ready", 7},
      {1226, "USB not Ready", 4},
      {1215, "USB Ready", 3},
      {1214, "Free Space Lacking", 17},
  };
  const int64_t t = LocalTime(2026, 1, 5, 10);
  std::vector<AlarmLogEntry> entries;
  for (int code = 0; code <= 26; ++code) entries.push_back({"Gate", t + code, code, "x"});
  Log(entries);
  page_->SetLocalDevice(&AddDevice("Gate"));
  Span(kDayStart, kDayEnd);
  auto codes = [&] {
    std::vector<int> found;
    for (const AlarmResult& result : page_->Results()) found.push_back(std::atoi(result.Type));
    return found;
  };
  Click(CSearchAlarmDlg::IDC_ALL);  // every box off
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box);
    ASSERT_NE(Box(b.box), nullptr);
    EXPECT_EQ(GetWindowTextW(Box(b.box)), b.label);
    Click(b.box);
    Query();
    EXPECT_EQ(codes(), std::vector<int>{b.code});
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 1), b.label) << "the row names the kind";
    Click(b.box);
  }
  Click(CSearchAlarmDlg::IDC_ALL);
  Query();
  EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17}));
}

// A renamed camera chosen in the list is searched under its former name too,
// up to its rename; a relay device chosen afterwards has no such past.
TEST_F(SearchAlarmDlgTest, ARenamedCameraIsSearchedUnderTheNameItHadToo) {
  const int64_t renamed = LocalTime(2026, 1, 5, 11);
  Log({{"Gate", LocalTime(2026, 1, 5, 10), 14, "m"},
       {"Gate", LocalTime(2026, 1, 5, 13), 14, "m"},
       {"Porch", LocalTime(2026, 1, 5, 12), 15, "i"}});
  DevInfo gate = AddDevice("Gate");
  DevInfo& porch = AddDevice("Porch");
  NoteKeyChange(MakeDevKeyChange({gate}, {porch}), renamed);
  page_->SetLocalDevice(&porch);
  Span(kDayStart, kDayEnd);
  Query();
  EXPECT_EQ(Notice(), "Query complete!Total 2 alarm records!");
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 0), "Gate");
  EXPECT_EQ(List().GetItemText(1, 0), "Porch");

  // A relay device chosen after it is searched under its own earlier names
  // only, never under the local device's.
  page_->SetRemoteDevice(&AddRelayDevice("00-11-22-33-44-55", "192.168.1.9"));
  AlarmQuery query;
  ASSERT_TRUE(page_->ReadQuery(query));
  std::vector<std::string> names;
  for (const FormerLogName& name : query.formerNames) names.push_back(name.name);
  EXPECT_EQ(names, (std::vector<std::string>{"00-11-22-33-44-55_192.168.1.9", "Peer camera"}));
  page_->SetLocalDevice(&porch);
  Query();
  EXPECT_EQ(Notice(), "Query complete!Total 2 alarm records!") << "the local device's former name again";
}

// A camera renamed 100,000 times: its alarm query runs on the page's search
// thread. Held there, the query has not begun while the screen goes on
// taking events; let go, it lists the alarms of its former names and of its
// own, each within its time; another device chosen meanwhile drops it.
TEST_F(SearchAlarmDlgTest, AQueryOfACameraWithManyFormerNamesNeverHoldsTheScreen) {
  constexpr int kFormerNames = 100000;
  const int64_t noon = LocalTime(2026, 1, 5, 12);
  DevInfo& gate = AddDevice("Gate");
  const std::string id = FixedText(gate.DevId);
  std::string list = "<FormerNameList>";
  for (int i = 0; i < kFormerNames; ++i) {
    list += "<FormerName><DevId>" + id + "</DevId><DevName>Gate</DevName><FormerDevId>old-" + std::to_string(i) +
            "</FormerDevId><FormerDevName>old-" + std::to_string(i) + "</FormerDevName><Until>" +
            std::to_string(noon + i) + "</Until><UntilSeq>" + std::to_string(i + 1) + "</UntilSeq></FormerName>";
  }
  list += "</FormerNameList>";
  TiXmlDocument doc;
  doc.Parse(list.c_str());
  ASSERT_EQ(ReadFormerNames(doc.RootElement(), {{id, "Gate"}}), 0u);
  Log({{"old-7", LocalTime(2026, 1, 5, 10), 14, "then"},
       {"old-7", LocalTime(2026, 1, 5, 13), 14, "another's"},
       {"Gate", LocalTime(2026, 1, 5, 14), 15, "now"}});
  page_->SetLocalDevice(&gate);
  Span(kDayStart, kDayEnd);
  {
    HeldJobs held;
    page_->OnBnClickedQuery();
    EXPECT_TRUE(page_->Querying());
    bool handled = false;
    QTimer::singleShot(0, page_.get(), [&handled] { handled = true; });
    EXPECT_TRUE(WaitFor([&] { return handled && held.Waiting() == 1; })) << "the screen takes its events";
    EXPECT_TRUE(page_->Results().empty());
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return !page_->Querying(); }));
  }
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 3), "then");
  EXPECT_EQ(List().GetItemText(1, 3), "now");

  // A query under way whose device is left: its results are not shown.
  {
    HeldJobs held;
    page_->OnBnClickedQuery();
    ASSERT_TRUE(WaitFor([&] { return held.Waiting() == 1; }));
    page_->SetLocalDevice(&AddDevice("Yard"));
    EXPECT_FALSE(page_->Querying());
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return !page_->Querying(); }));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(List().GetItemCount(), 0);
  ClearFormerNames();
}

// A query of 100,001 alarms: the list takes its rows a batch at a time and
// the page takes its events in between (a timer of the page fires while the
// rows come); every row is listed as the day file holds it, the columns fit
// their widest texts, and the count is said once all are in. A query asked
// again while the rows come takes their place: the list holds its rows only.
TEST_F(SearchAlarmDlgTest, AQueryOfManyAlarmsListsThemWithoutHoldingTheScreen) {
  constexpr int kAlarms = 100001;
  const int64_t day = LocalTime(2026, 1, 5);
  std::vector<AlarmLogEntry> entries;
  for (int i = 0; i < kAlarms; ++i) {
    entries.push_back({"Gate", day + static_cast<int64_t>(i) * 86399 / kAlarms, 12 + i % 6,
                       i == kAlarms / 2 ? "the widest description of the day" : "Motion Detect"});
  }
  Log(entries);
  page_->SetLocalDevice(&AddDevice("Gate"));
  Span(kDayStart, kDayEnd);
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "asked again while the rows come" : "asked once");
    // The list's row counts each time a timer of the page fired.
    std::vector<int> seen;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] { seen.push_back(List().GetItemCount()); });
    page_->OnBnClickedQuery();
    probe.start();
    if (again) {
      ASSERT_TRUE(WaitFor(
          [&] { return List().GetItemCount() > 0 && List().GetItemCount() < kAlarms && page_->Querying(); }, 60000));
      page_->OnBnClickedQuery();
    }
    ASSERT_TRUE(WaitFor([&] { return !page_->Querying(); }, 120000));
    probe.stop();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int rows) { return rows > 0 && rows < kAlarms; }))
        << "the page took its events while the rows came";
    ASSERT_EQ(List().GetItemCount(), kAlarms);
    EXPECT_EQ(Notice(), "Query complete!Total 100001 alarm records!");
    for (const int row : {0, kAlarms / 2, kAlarms - 1}) {
      const std::string time = FormatAlarmDateTime(day + static_cast<int64_t>(row) * 86399 / kAlarms);
      EXPECT_EQ(List().GetItemText(row, 0), "Gate");
      EXPECT_EQ(List().GetItemText(row, 2), time) << row;
    }
    EXPECT_EQ(List().GetItemText(kAlarms / 2, 3), "the widest description of the day");
    const QFontMetrics metrics(List().font());
    EXPECT_GE(List().columnWidth(3), metrics.horizontalAdvance("the widest description of the day"))
        << "the column fits its widest text";
  }
}
