// The record search page's side of relay channels, without a peer: the
// by-file result text and record, day-map results for their slots, and the
// main window's callbacks and page gate that hand the relay's data over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/language/string_table.h"
#include "records/search/search_page_support.h"
#include "records/search/search_rec_dlg.h"
#include "relay/relay_callbacks.h"
#include "relay/relay_record_page.h"
#include "ui/controls/transparent_static.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// Shows the search page on a bare main widget for each test and takes it down again, so every test
// starts from a fresh page.
class RelayPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language library comes first: the expected messages, such as string 489, are read from
    // it.
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    ASSERT_TRUE(searchpage::Show(main_, &page_));
  }
  void TearDown() override {
    // The page's players are released before the page itself is deleted.
    page_->ReleasePlayers();
    delete page_;
  }
  // Joins each result's path and size with a bar, so a case checks both fields of every record in
  // one comparison.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const RecFileItem& item : page_->GetResults()) out.push_back(item.strFilePath + "|" + item.strFileSize);
    return out;
  }
  std::string Message() { return searchpage::TakeMessage(*page_); }

  QWidget main_;
  CSearchRecDlg* page_ = nullptr;
};

}  // namespace

// Entries end at a bar and split at a question mark into path and size; the table pins what the
// parser gives for text that breaks that form, such as an entry with no closing bar being dropped.
TEST_F(RelayPageTest, TheResultTextBecomesRecordsEntryByEntry) {
  const std::string longPath(1024, 'p');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"two entries", "D:\\a.avi?10|D:\\b.avi?20|", {"D:\\a.avi|10", "D:\\b.avi|20"}},
      {"no last bar", "D:\\a.avi?10|D:\\b.avi?20", {"D:\\a.avi|10"}},
      {"empty", "", {}},
      {"no question mark", "D:\\a.avi|", {"|D:\\a.avi"}},
      {"a second question mark", "D:\\a?b.avi?30|", {"b.avi|30"}},
      {"a path longer than its field is left out", longPath + "?1|D:\\c.avi?3|", {"D:\\c.avi|3"}},
  };
  for (const auto& c : cases) {
    page_->ParseVssRecFileList(c.text.c_str());
    EXPECT_EQ(Paths(), c.records) << c.name;
  }
  // No text at all leaves the result list empty rather than keeping the last case's records.
  page_->ParseVssRecFileList(nullptr);
  EXPECT_TRUE(page_->GetResults().empty());
}

// Twenty entries fill one page of rows; a total of 45 needs pages of 20, 20 and 5, so the page
// count is 3 and the page shown is the first.
TEST_F(RelayPageTest, AnAnswerFillsTwentyRowsAndCountsThePagesOfItsTotal) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "D:\\f" + std::to_string(i) + ".avi?" + std::to_string(100 + i) + "|";
  RelayReplaySearchResult result;
  result.dwTotal = 45;
  result.pText = text.data();
  page_->OnSearchRecFileResult(&result);
  EXPECT_EQ(page_->GetResultList()->GetItemCount(), 20);
  EXPECT_EQ(page_->GetPageCount(), 3);
  EXPECT_EQ(page_->GetCurPage(), 1);
  EXPECT_EQ(Message(), "");
  auto* status = dynamic_cast<CTransparentStatic*>(page_->GetDlgItem(CSearchRecDlg::IDC_STATUS));
  // The status line carries the page count, so it must contain "3".
  EXPECT_NE(status->text().toStdString().find("3"), std::string::npos);

  RelayReplaySearchResult refused;
  // A nonzero status and a default answer with no text both end in the same empty-result message.
  refused.dwStatus = 1;
  page_->OnSearchRecFileResult(&refused);
  EXPECT_EQ(Message(), LoadStringA(489));  // "Query result is empty!"
  RelayReplaySearchResult empty;
  page_->OnSearchRecFileResult(&empty);
  EXPECT_EQ(Message(), LoadStringA(489));
}

TEST_F(RelayPageTest, ADayMapGoesToTheSlotOfItsKeyAndChannelOnly) {
  // By-date searches are made in time mode, so the page is switched to it first.
  page_->OnBnClickedBtnTimeMode();
  RelayDevice cam;
  std::snprintf(cam.IPAddr, sizeof cam.IPAddr, "10.0.0.7");
  std::snprintf(cam.MACAddr, sizeof cam.MACAddr, "AA-BB");
  std::snprintf(cam.DevName, sizeof cam.DevName, "dvs-2");
  cam.nType = 0;  // a video server: its channel is the last digit of its name
  ASSERT_TRUE(page_->SearchVssRecByDate(&cam));
  // The same device and channel again takes no second slot.
  EXPECT_FALSE(page_->SearchVssRecByDate(&cam));  // one row per channel, whatever the day
  const VssPlaybackStatus& slot = page_->Slots().vss[0];
  EXPECT_EQ(slot.nChannel, 2);
  EXPECT_STREQ(slot.szDevKey, "AA-BB:10.0.0.7");
  // A map of 'C' with a run of 30 'A' starting at index 600, so index 630 is the first place after
  // the run.
  std::string map(1440, 'C');
  map.replace(600, 30, std::string(30, 'A'));
  // The slot keeps its zero year until both the key and the channel match.
  page_->OnSearchRecByDateResult("AA-BB:10.0.0.7", 1, map.c_str(), 2026, 12, 10);  // another channel
  EXPECT_EQ(slot.nYear, 0);
  page_->OnSearchRecByDateResult("AA-BB:10.0.0.8", 2, map.c_str(), 2026, 12, 10);  // another device
  EXPECT_EQ(slot.nYear, 0);
  page_->OnSearchRecByDateResult("AA-BB:10.0.0.7", 2, map.c_str(), 2026, 12, 10);
  EXPECT_EQ(slot.nYear, 2026);
  EXPECT_EQ(slot.szDayMap[600], 'A');
  EXPECT_EQ(slot.szDayMap[630], 'C');
  // A later day with no map replaces the earlier run, so index 600 is back to 'C'.
  page_->OnSearchRecByDateResult("AA-BB:10.0.0.7", 2, nullptr, 2026, 12, 11);  // no map: no recordings
  EXPECT_EQ(slot.szDayMap[600], 'C');
}

namespace {

// Counts every frame that reaches the page; `slow` keeps a replay call inside for 300 ms and
// `entered` shows that the call has begun.
struct CountingPage : IRelayRecordPage {
  std::atomic<int> frames{0};
  std::atomic<bool> slow{false};
  std::atomic<bool> entered{false};
  void OnSearchRecFileResult(const RelayReplaySearchResult*) override {}
  void OnSearchRecByDateResult(const char*, int, const char*, int, int, int) override {}
  void OnReplayMediaParam(const BYTE*, const BYTE*, int, const char*, const RelayReplaySession*, LONG) override {}
  void OnReplayFileEnd(const char*) override {}
  void OnReplayByDateEnd(const char*, int) override {}
  void OnDownloadFinish(const char*) override {}
  void AddPendingRelaySearch(const ReplaySearchRequest*, DWORD) override {}
  LONG InputReplayData(LONG, const BYTE*, LONG, const RelayFrameInfo*, const char*) override {
    entered = true;
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ++frames;
    return 1;
  }
  LONG InputReplayDataByDate(const char*, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, const BYTE*,
                             const BYTE*, LONG, LONG, DWORD) override {
    ++frames;
    return 1;
  }
  void OnDownloadData(const BYTE*, LONG, uint64_t, uint64_t, const char*) override { ++frames; }
};

// Hands the callbacks a closing flag and the page gate; the test sets both of them directly.
struct Host : IRelayCallbackHost {
  std::atomic<bool> closing{false};
  RelayRecordPageGate gate;
  bool RelayClosing() const override { return closing; }
  std::string RelayLocalMac() const override { return "00-1A"; }
  const RelayRecordPageGate* RelayRecordPage() const override { return &gate; }
};

// Sends one 8-byte zeroed frame through the replay callback and returns its result: 0 when
// refused, the page's 1 when the frame was taken.
LONG Replay(Host* host) {
  const BYTE frame[8] = {};
  return RelayRealReplayCallback(1, "AA:1.2.3.4", 1, 2, 0, frame, 8, nullptr, "f.avi", host);
}

}  // namespace

TEST(RelayDataCallbacks, DataReachesThePageOnlyWhileItIsThereAndTheWindowIsNotClosing) {
  Host host;
  CountingPage page;
  EXPECT_EQ(Replay(&host), 0);  // no page yet
  host.gate.Set(&page);
  EXPECT_EQ(Replay(&host), 1);
  const BYTE piece[4] = {};
  EXPECT_EQ(RelayDownloadDataCallback(1, "k", 1, 0, 1, piece, 4, 4, 0, 8, 0, "f.avi", &host), 1);
  EXPECT_EQ(RelayReplayByDateCallback(1, "k", 0, 0, 0, piece, 4, nullptr, nullptr, nullptr, 0, 0, 0, &host), 1);
  // Replay, download and by-date data each add one frame.
  EXPECT_EQ(page.frames, 3);
  host.closing = true;  // the main window closes: the data is refused
  EXPECT_EQ(Replay(&host), 0);
  EXPECT_EQ(RelayDownloadDataCallback(1, "k", 1, 0, 1, piece, 4, 4, 0, 8, 0, "f.avi", &host), 0);
  EXPECT_EQ(page.frames, 3);
  // A callback with no host refuses its data too.
  EXPECT_EQ(Replay(nullptr), 0);
}

// The window takes its page away while a library thread is inside it: the
// page is gone only after that call returned.
TEST(RelayDataCallbacks, TakingThePageAwayWaitsForTheCallInside) {
  Host host;
  auto page = std::make_unique<CountingPage>();
  page->slow = true;
  host.gate.Set(page.get());
  std::thread library([&] { Replay(&host); });
  while (!page->entered) std::this_thread::yield();  // the call is inside the page now
  // Set blocks until the call inside the page returns, which is why the frame is already counted
  // when it comes back.
  host.gate.Set(nullptr);
  EXPECT_EQ(page->frames, 1);  // the call had finished when Set returned
  // The page is destroyed before the thread is joined; nothing reaches it afterwards.
  page.reset();
  library.join();
  EXPECT_EQ(Replay(&host), 0);
}
