// The alarm log files: the lines and names the writer makes (compared with a
// golden day file byte for byte), what the reader takes back from good and
// damaged files, and which day folders the purge deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/log/alarm_log_format.h"
#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/log/alarm_log_reader.h"
#include "alarm_map_wall/alarm/log/alarm_log_writer.h"
#include "alarm_test_env.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

namespace {

// Helpers shared by the tests below: queues pinned to one moment, so each test picks the day
// folder a batch lands in, and a reader of day files.
class AlarmLogTest : public AlarmTest {
 protected:
  // A queue writing at a fixed moment, with no worker (Save by hand).
  AlarmLogQueue::Options At(int64_t now) {
    AlarmLogQueue::Options options;
    options.programFolder = paths::ProgramFolder();
    // The clock captures `now` by value, so every Save of this queue writes into the folder of
    // that one day.
    options.clock = [now] { return now; };
    return options;
  }
  // Returns the records and, only when `how` is not null, the reader's verdict, so tests that tell
  // kRead from kRecovered or kMissing pass a pointer.
  std::vector<AlarmLogRecord> Read(const std::string& name, AlarmDayRead* how = nullptr) {
    std::vector<AlarmLogRecord> records;
    const AlarmDayRead read = ReadAlarmDayFile(paths::FromNativePath(File(name)), records);
    if (how) *how = read;
    return records;
  }
  // create_directories also makes "Alarm" when it is missing and does nothing when the day folder
  // already exists.
  void MakeDay(const std::string& name) { fs::create_directories(File("Alarm/" + name)); }
};

}  // namespace

// Five entries go in but only three lines reach the gate's file: the nameless one is skipped and
// "Yard" gets a file of its own.
TEST_F(AlarmLogTest, TheDayFileIsTheGoldenFileByteForByte) {
  const std::string gate = "Gate \"A\" & <B>";
  AlarmLogQueue queue(At(LocalTime(2026, 1, 5, 12)));
  // The gate's name keeps its quote, ampersand and angle brackets in the file name, which the read
  // on the next lines relies on.
  queue.Push({gate, 1767580200, 14, "Motion Detect"});
  queue.Push({"Yard", 1767580201, 14, "Motion Detect"});
  // 2190000000 is above 2147483647, so it checks that a time past the 32-bit range is written and
  // read back whole (records[1] below).
  queue.Push({gate, 2190000000, 15, Gbk("报警输入由高到低")});
  queue.Push({"", 1767580202, 14, "Motion Detect"});  // no name: not written
  // A negative time, a type of 1000 and an empty text are still written; the reader returns this
  // entry as records[2] with "-5".
  queue.Push({gate, -5, 1000, ""});
  queue.Save();
  const std::string golden =
      ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/alarm_map_wall/alarm/fixtures/alarm_day_golden.xml");
  // Fails at once when the fixture can't be read, rather than reporting a byte mismatch.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadBytes(File("Alarm/2026-1-5/" + gate + ".xml")), golden);
  EXPECT_EQ(queue.Pending(), 0u);

  // A second batch of the day appends; the declaration stays the first line only.
  queue.Push({gate, 1767580300, 16, "Alarm input low to high"});
  queue.Save();
  const std::string twice = ReadBytes(File("Alarm/2026-1-5/" + gate + ".xml"));
  // The attribute escapes each special character: `"` becomes &quot;, & becomes &amp;, < becomes
  // &lt; and > becomes &gt;.
  EXPECT_EQ(twice, golden +
                       "<AlarmLog DevName=\"Gate &quot;A&quot; &amp; &lt;B&gt;\" DateTime=\"1767580300\" "
                       "Type=\"16\" AlarmInfo=\"Alarm input low to high\" />\n");

  // A lead byte before a quote leaves the quote an entity: the line stays whole.
  EXPECT_EQ(AlarmLogLine({"a\x95\"", 1, 2, "\x95<"}),
            "<AlarmLog DevName=\"a\x95&quot;\" DateTime=\"1\" Type=\"2\" AlarmInfo=\"\x95&lt;\" />");

  // The reader gives the texts back as they were.
  AlarmDayRead how;
  const auto records = Read("Alarm/2026-1-5/" + gate + ".xml", &how);
  EXPECT_EQ(how, AlarmDayRead::kRead);
  // Four records: the three gate entries of the first batch, then the one appended by the second.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].DevName, gate);
  EXPECT_EQ(records[1].AlarmInfo, Gbk("报警输入由高到低"));
  EXPECT_EQ(records[1].DateTime, "2190000000");
  EXPECT_EQ(records[2].DateTime, "-5");
  EXPECT_EQ(records[3].Type, "16");
  EXPECT_EQ(Read("Alarm/2026-1-5/Yard.xml").size(), 1u);
}

// An alarm raised at 23:59:59 and written after midnight lies in the next day's
// folder with its own time; a line feed in a name stays inside its line.
TEST_F(AlarmLogTest, TheFolderIsTheDayOfWritingAndOneAlarmIsOneLine) {
  // The queue's moment is 00:00:05 on the 6th, six seconds after the alarm was raised on the 5th.
  AlarmLogQueue queue(At(LocalTime(2026, 1, 6, 0, 0, 5)));
  const int64_t raised = LocalTime(2026, 1, 5, 23, 59, 59);
  queue.Push({"Gate", raised, 14, "Motion\nDetect"});
  queue.Save();
  EXPECT_FALSE(fs::exists(File("Alarm/2026-1-5")));
  const auto records = Read("Alarm/2026-1-6/Gate.xml");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].DateTime, std::to_string(raised));
  EXPECT_EQ(records[0].AlarmInfo, "Motion\nDetect");
  EXPECT_EQ(ReadBytes(File("Alarm/2026-1-6/Gate.xml")).find("Motion\n"), std::string::npos);
}

TEST_F(AlarmLogTest, FileNamesNeverLeaveTheDayFolder) {
  const std::string gbkWithBackslash =
      "\x95\x5C"
      "cam";  // a GBK character whose second byte is '\'
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"cam:1", "cam_1"},
      {"00-11-22-33-44-55_192.168.1.9", "00-11-22-33-44-55_192.168.1.9"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"..", "__"},
      {"../../escape", "______escape"},
      {"..\\..\\escape", "______escape"},
      {"a..b", "a__b"},
      {"a.b", "a.b"},
      {"...", "___"},
      {gbkWithBackslash, gbkWithBackslash},
      {"\x95/x", "\x95_x"},  // a lead byte before a slash is no character: the slash is mapped
  };
  // Mapping works per byte: each dot of a ".." run and each separator becomes '_', so
  // "../../escape" gives six underscores, "..." gives three, and a lone dot in "a.b" stays.
  for (const Case& c : cases) EXPECT_EQ(AlarmLogFileName(c.name), c.file) << c.name;
  // A relay log name is the MAC, an underscore and the camera's name.
  EXPECT_EQ(RelayAlarmLogName("00-11-22-33-44-55", "Demo camera 2"), "00-11-22-33-44-55_Demo camera 2");
  // 17 MAC characters and the underscore leave room for 241 of the 300 name characters, 259 in
  // all.
  EXPECT_EQ(RelayAlarmLogName("00-11-22-33-44-55", std::string(300, 'm').c_str()).size(), 259u);
  // A null name still yields the MAC with its underscore.
  EXPECT_EQ(RelayAlarmLogName("00-11-22-33-44-55", nullptr), "00-11-22-33-44-55_");

  // Written: inside the day folder, the name attribute as it is.
  AlarmLogQueue queue(At(LocalTime(2026, 1, 5, 12)));
  // "/etc/passwd" maps to "_etc_passwd": the leading slash becomes an underscore, so the file
  // stays in the day folder.
  for (const char* name : {"../../escape", "..", "cam:1", "/etc/passwd"}) queue.Push({name, 1, 14, "x"});
  queue.Save();
  EXPECT_FALSE(fs::exists(File("escape.xml")));
  EXPECT_FALSE(fs::exists(File("Alarm/escape.xml")));
  std::vector<std::string> written;
  // Collects every file the batch made; the sorted list must match exactly, so no stray file may
  // appear in the folder either.
  for (const auto& entry : fs::directory_iterator(File("Alarm/2026-1-5"))) written.push_back(entry.path().filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"__.xml", "______escape.xml", "_etc_passwd.xml", "cam_1.xml"}));
  const auto records = Read("Alarm/2026-1-5/cam_1.xml");
  ASSERT_EQ(records.size(), 1u);
  // The file name is mapped but the DevName attribute keeps the original "cam:1".
  EXPECT_EQ(records[0].DevName, "cam:1");
}

TEST_F(AlarmLogTest, AppendingMendsACutLastLineAndTheReaderTakesTheGoodLines) {
  MakeDay("2026-1-5");
  const std::string cut = std::string(kAlarmLogDeclaration) + "\n" +
                          "<AlarmLog DevName=\"Gate\" DateTime=\"100\" Type=\"14\" AlarmInfo=\"a\" />\n" +
                          "<AlarmLog DevName=\"Gate\" DateTime=\"200\" Ty";
  WriteBytes(File("Alarm/2026-1-5/Gate.xml"), cut);
  AlarmDayRead how;
  // The cut second line is dropped and the first kept, so the verdict is kRecovered rather than
  // kRead.
  EXPECT_EQ(Read("Alarm/2026-1-5/Gate.xml", &how).size(), 1u);
  EXPECT_EQ(how, AlarmDayRead::kRecovered);

  std::string error;
  ASSERT_TRUE(AppendAlarmLines(paths::FromNativePath(File("Alarm/2026-1-5/Gate.xml")),
                               {AlarmLogLine({"Gate", 300, 15, "b"})}, &error))
      << error;
  // The append first writes a line feed because the file doesn't end with one, so the cut line
  // stays apart and no second declaration is added.
  EXPECT_EQ(ReadBytes(File("Alarm/2026-1-5/Gate.xml")),
            cut + "\n<AlarmLog DevName=\"Gate\" DateTime=\"300\" Type=\"15\" AlarmInfo=\"b\" />\n");
  const auto records = Read("Alarm/2026-1-5/Gate.xml", &how);
  // Still kRecovered: the broken line remains in the file between the good ones.
  EXPECT_EQ(how, AlarmDayRead::kRecovered);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].DateTime, "300");

  // An empty file gets the declaration first.
  WriteBytes(File("Alarm/2026-1-5/Empty.xml"), "");
  ASSERT_TRUE(AppendAlarmLines(paths::FromNativePath(File("Alarm/2026-1-5/Empty.xml")),
                               {AlarmLogLine({"Empty", 1, 2, "c"})}, &error));
  // rfind with position 0 tests only whether the file begins with the declaration.
  EXPECT_EQ(ReadBytes(File("Alarm/2026-1-5/Empty.xml")).rfind(kAlarmLogDeclaration, 0), 0u);
}

TEST_F(AlarmLogTest, DamagedFilesGiveWhatTheyHoldAndALogLine) {
  MakeDay("2026-1-5");
  const std::string good = "<AlarmLog DevName=\"Gate\" DateTime=\"100\" Type=\"14\" AlarmInfo=\"a\" />";
  const std::string big =
      "<AlarmLog DevName=\"Gate\" DateTime=\"101\" Type=\"14\" AlarmInfo=\"" + std::string(1 << 20, 'x') + "\" />";
  // The bytes below are the raw UTF-16 code units, two bytes per char16_t, which the reader treats
  // as unreadable.
  std::u16string wide = u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<AlarmLog DevName=\"Gate\" />\n";
  struct Case {
    const char* name;
    std::string bytes;
    AlarmDayRead how;
    size_t records;
  } cases[] = {
      {"standard declaration", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n" + good + "\n" + good + "\n",
       AlarmDayRead::kRead, 2},
      {"other elements", std::string(kAlarmLogDeclaration) + "\n<Other a=\"1\" />\n" + good + "\n", AlarmDayRead::kRead,
       1},
      {"elements across and within lines",
       std::string(kAlarmLogDeclaration) + "\n<AlarmLog DevName='Gate'\n  DateTime=\"1\" Type=\"14\" />" + good + good,
       AlarmDayRead::kRead, 3},
      {"not xml", "hello, this is not an alarm log\n", AlarmDayRead::kUnreadable, 0},
      {"empty", "", AlarmDayRead::kUnreadable, 0},
      {"garbage line", std::string(kAlarmLogDeclaration) + "\n" + good + "\n<<<>>>\n" + good + "\n",
       AlarmDayRead::kRecovered, 2},
      {"zero bytes", good + "\n" + std::string("\0\0\0", 3) + "\n" + good + "\n", AlarmDayRead::kRecovered, 2},
      {"utf-16", std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2), AlarmDayRead::kUnreadable,
       0},
      {"a line of 1 MB", std::string(kAlarmLogDeclaration) + "\n" + big + "\n", AlarmDayRead::kRead, 1},
      {"a bad line of 1 MB", std::string(kAlarmLogDeclaration) + "\n<" + std::string(1 << 20, '"') + "\n" + good,
       AlarmDayRead::kRecovered, 1},
  };
  // The capture starts before the loop so every damaged verdict's log line is counted.
  LogCapture log(Folder());
  int damaged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(File("Alarm/2026-1-5/Gate.xml"), c.bytes);
    AlarmDayRead how;
    EXPECT_EQ(Read("Alarm/2026-1-5/Gate.xml", &how).size(), c.records);
    EXPECT_EQ(how, c.how);
    // Both kUnreadable and kRecovered count as damaged: six of the ten cases, each expected to log
    // "is damaged" once.
    damaged += c.how == AlarmDayRead::kRead ? 0 : 1;
  }
  EXPECT_EQ(log.Count("is damaged"), damaged);
  AlarmDayRead how;
  // A missing file is reported apart from an empty one, which reads as kUnreadable.
  EXPECT_TRUE(Read("Alarm/2026-1-5/Missing.xml", &how).empty());
  EXPECT_EQ(how, AlarmDayRead::kMissing);
}

TEST_F(AlarmLogTest, ThePurgeDeletesDaysOlderThanFifteenDaysOnly) {
  // Not dates, kept whatever their age: "2026-2-30" and "2025-2-29" (no such days), "2025-1-3 copy".
  for (const char* day : {"2026-1-4", "2026-1-5", "2026-01-05", "2026-1-6", "backup", "2026-13-1", "x-y", "2026-1",
                          "2025-12-31", "2024-2-29", "2025-2-29", "2026-2-30", "2025-1-3 copy"}) {
    // Every day folder gets a file, so deletion must remove folders that are not empty.
    MakeDay(day);
    WriteBytes(File(std::string("Alarm/") + day + "/Gate.xml"), "kept?");
  }
  // A day folder holding a subfolder is still deleted whole.
  fs::create_directories(File("Alarm/2025-12-31/inner"));
  WriteBytes(File("Alarm/2025-1-1"), "a file, not a day folder");
  fs::create_directories(File("elsewhere"));
  WriteBytes(File("elsewhere/precious.txt"), "keep me");
  // A linked "day" folder pointing outside Alarm; the purge may remove only the link.
  fs::create_directory_symlink(File("elsewhere"), File("Alarm/2025-1-2"));

  const std::string program = paths::ProgramFolder();
  struct Case {
    int64_t now;
    std::vector<std::string> deleted;
  } cases[] = {
      {LocalTime(2026, 1, 19, 23, 59, 59), {"2024-2-29", "2025-1-2", "2025-12-31", "2026-1-4"}},
      {LocalTime(2026, 1, 20, 0, 0, 0), {"2026-01-05", "2026-1-5"}},
      {LocalTime(2026, 1, 20, 23, 59, 59), {}},
      {LocalTime(2026, 1, 21, 0, 0, 0), {"2026-1-6"}},
      {LocalTime(2030, 1, 1), {}},
  };
  // The cases run in order on the same folders, so each lists only what the earlier ones left,
  // which is why 2030 deletes nothing.
  for (const Case& c : cases) {
    std::vector<std::string> deleted = PurgeAlarmDays(program, c.now);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, c.deleted) << c.now;
  }
  for (const char* kept :
       {"backup", "2026-13-1", "x-y", "2026-1", "2025-1-1", "2025-2-29", "2026-2-30", "2025-1-3 copy"}) {
    // Names that are no real date (2025-2-29, 2026-2-30, month 13) and plain files are kept, while
    // the leap day 2024-2-29 was deleted.
    EXPECT_TRUE(fs::exists(File(std::string("Alarm/") + kept))) << kept;
  }
  EXPECT_EQ(ReadBytes(File("elsewhere/precious.txt")), "keep me") << "a linked folder loses its link only";
}
