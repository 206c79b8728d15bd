// The record housekeeping thread on a temporary record tree, with the free
// space and the size of its drive under the test's control (a drive made small).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "clipta/record_file_writer.h"
#include "rec_test_support.h"
#include "records/recording/rec_file_manager.h"

namespace fs = std::filesystem;

namespace {

class Housekeeper : public CRecFileManager {
 public:
  explicit Housekeeper(FakeRecEnvironment& env) : CRecFileManager(nullptr, &env) {}
  void RunCycle() { RunOneCycle(); }
};

class HousekeepingTest : public ::testing::Test, public RecListsFixture {
 protected:
  void SetUp() override { env_.now = RecNowLocal(2026, 3, 8, 12, 0, 0); }

  std::string Root(const char* path) { return temp_.Path() + path; }
  std::string Day(const char* path, const char* device, const char* kind, int y, int m, int d) {
    return Root(path) + "/Record/" + device + "/Local/" + kind + "/" + std::to_string(y) + "/" + std::to_string(m) +
           "/" + std::to_string(d);
  }
  // A day folder with `files` record files of 1 KiB, named and last written
  // at 12:00:10, 12:00:11 ... of that day.
  std::string MakeDay(const char* path, const char* device, const char* kind, int y, int m, int d, int files) {
    const std::string folder = Day(path, device, kind, y, m, d);
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) MakeRecording(folder, y, m, d, 12, 0, 10 + i);
    return folder;
  }
  // A record file "HHMMSS-vv1.avi" of 1 KiB in a day folder, last written at that time of the day.
  static std::string MakeRecording(const std::string& folder, int y, int m, int d, int hour, int minute, int second) {
    char name[32];
    std::snprintf(name, sizeof name, "/%02d%02d%02d-vv1.avi", hour, minute, second);
    std::ofstream(folder + name) << std::string(1024, 'x');
    SetWritten(folder + name, RecNowLocal(y, m, d, hour, minute, second).epochSeconds);
    return folder + name;
  }
  // The time of an entry's last write (a link's own).
  static void SetWritten(const std::string& path, double seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
  // Free space that grows by one GiB for every record file deleted under the temp folder.
  void FreeGrowsWithDeletions(uint64_t baseGiB) {
    const int initial = CountFiles();
    env_.freeOf = [this, baseGiB, initial](const std::string&) {
      return (baseGiB + static_cast<uint64_t>(initial - CountFiles())) * kGiB;
    };
  }
  int CountFiles() {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
      count += entry.is_regular_file() && entry.path().extension() == ".avi";
    }
    return count;
  }
  RecSchemeInfo& Overwrite(const char* name, std::vector<std::string> paths, std::vector<const char*> devices) {
    RecSchemeInfo& scheme = AddScheme(name, 0, paths);
    scheme.StorageScheme = 1;
    for (const char* device : devices) {
      DevInfo dev;
      std::snprintf(dev.DevName, sizeof dev.DevName, "%s", device);
      AddDevice(scheme, dev);
    }
    return scheme;
  }

  TempFolder temp_;
  LogCapture log_;
  FakeRecEnvironment env_;
  Housekeeper keeper_{env_};
};

// One file a GiB: the oldest files go, across days, until 20 GiB are free;
// the round logs the space once; an emptied day's folder goes with its files.
TEST_F(HousekeepingTest, DeletesExactlyTheOldestRecordingsUntilTwentyGiBAreFree) {
  Overwrite("Keep", {Root("p1")}, {"Cam1", "Cam2"});
  MakeDay("p1", "Cam1", "Schedule", 2026, 1, 5, 2);
  MakeDay("p1", "Cam2", "Motion", 2026, 1, 6, 1);
  MakeDay("p1", "Cam1", "IO", 2026, 2, 1, 3);
  MakeDay("p1", "Cam1", "Schedule", 2026, 3, 8, 1);
  // Not the housekeeper's: a stray file, implausible years, another device.
  std::ofstream(Root("p1") + "/Record/notes.txt") << "keep";
  MakeDay("p1", "Cam1", "Schedule", 1000, 1, 1, 1);
  fs::create_directories(Root("p1") + "/Record/Cam1/Local/Schedule/abc/1/1");
  MakeDay("p1", "Other", "Schedule", 2020, 1, 1, 1);
  FreeGrowsWithDeletions(17);

  keeper_.RunCycle();
  EXPECT_FALSE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 1, 5)));
  EXPECT_FALSE(fs::exists(Day("p1", "Cam2", "Motion", 2026, 1, 6)));
  EXPECT_TRUE(fs::exists(Day("p1", "Cam1", "IO", 2026, 2, 1) + "/120012-vv1.avi"));  // 20 GiB were free before it
  EXPECT_TRUE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 3, 8) + "/120010-vv1.avi"));
  EXPECT_TRUE(fs::exists(Root("p1") + "/Record/notes.txt"));
  EXPECT_TRUE(fs::exists(Day("p1", "Cam1", "Schedule", 1000, 1, 1) + "/120010-vv1.avi"));
  EXPECT_TRUE(fs::exists(Root("p1") + "/Record/Cam1/Local/Schedule/abc/1/1"));
  EXPECT_TRUE(fs::exists(Day("p1", "Other", "Schedule", 2020, 1, 1)));
  // Paths 2 and 3 are not set: their (empty) drives are equal, so the two-figure text, once.
  EXPECT_EQ(log_.Count("CRecFileManager:the storage space less than 20G,delete the old record "
                       "file...disk1FreeBytes=18253611008,disk2FreeBytes=0"),
            1);
  EXPECT_EQ(log_.Count("delete the old record file..."), 1);
  EXPECT_EQ(log_.Count("CRecFileManager: delete file = "), 3);

  keeper_.RunCycle();  // 20 GiB free: nothing more goes, nothing is logged
  EXPECT_EQ(log_.Count("delete the old record file..."), 1);
  EXPECT_EQ(CountFiles(), 6);
}

// A drive of 1000 MB holding a day of recordings of two cameras (a file every
// 10 minutes each, from yesterday noon to today noon): the room to keep is a
// fifth of the drive, and the oldest files go, across both cameras and days,
// until there is that much.
TEST_F(HousekeepingTest, ASmallDriveLosesOnlyItsOldestRecordingsUntilAFifthOfItIsFree) {
  constexpr uint64_t kMB = 1000 * 1000;
  Overwrite("Small", {Root("p1")}, {"Cam1", "Cam2"});
  std::vector<std::pair<double, std::string>> files;  // last written, path
  for (int cam = 1; cam <= 2; ++cam) {
    const std::string name = "Cam" + std::to_string(cam);
    for (int step = 0; step < 144; ++step) {  // 24 hours in steps of 10 minutes
      const RecNow at = RecNowLocal(2026, 3, 7, 12, step * 10 + cam, 0);
      const std::string folder = Day("p1", name.c_str(), "Schedule", at.year, at.month, at.day);
      fs::create_directories(folder);
      files.emplace_back(at.epochSeconds, MakeRecording(folder, at.year, at.month, at.day, at.hour, at.minute, 0));
    }
  }
  std::sort(files.begin(), files.end());
  env_.totalBytes = 1000 * kMB;
  const int initial = CountFiles();
  env_.freeOf = [&](const std::string&) {
    return 150 * kMB + static_cast<uint64_t>(initial - CountFiles()) * 10 * kMB;
  };

  keeper_.RunCycle();
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fs::exists(files[i].second), i >= 5) << files[i].second;
  EXPECT_EQ(log_.Count("delete the old record file...disk1FreeBytes=150000000,disk2FreeBytes=0"), 1);
  EXPECT_TRUE(fs::is_directory(Day("p1", "Cam1", "Schedule", 2026, 3, 7)));
}

// Deleting does not bring the space back (the recorder fills the drive as
// fast): everything older than 30 minutes goes, the last 30 minutes and the
// file being written stay, and so does today's folder; an emptied day of
// another month goes. Nothing left to delete is logged once, not every round.
TEST_F(HousekeepingTest, TheLastHalfHourAndTheFileBeingWrittenStay) {
  Overwrite("Keep", {Root("p1")}, {"Cam1"});
  const std::string earlier = MakeDay("p1", "Cam1", "Schedule", 2026, 2, 8, 2);
  const std::string today = Day("p1", "Cam1", "Schedule", 2026, 3, 8);
  fs::create_directories(today);
  const std::string old = MakeRecording(today, 2026, 3, 8, 10, 0, 0);
  const std::string halfHourAgo = MakeRecording(today, 2026, 3, 8, 11, 29, 59);
  const std::string recent = MakeRecording(today, 2026, 3, 8, 11, 40, 0);
  RecordFileWriter writer;
  recordfile::Media media;
  media.width = 16;
  media.height = 16;
  ASSERT_TRUE(writer.Open(today + "/100500-vv1.avi", media));
  SetWritten(today + "/100500-vv1.avi", RecNowLocal(2026, 3, 8, 10, 5, 0).epochSeconds);  // a writer that stalled
  env_.defaultFree = 0;

  keeper_.RunCycle();
  EXPECT_FALSE(fs::exists(earlier)) << "a day emptied in an earlier month goes";
  EXPECT_TRUE(fs::is_directory(today));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(halfHourAgo));
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(today + "/100500-vv1.avi"));
  EXPECT_EQ(log_.Count("CRecFileManager: delete file failed = "), 0) << "a file being written is no failure";
  EXPECT_EQ(log_.Count("nothing more can be deleted"), 0);

  keeper_.RunCycle();
  keeper_.RunCycle();
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_EQ(log_.Count("nothing more can be deleted"), 1);
  EXPECT_EQ(log_.Count("delete the old record file..."), 1);

  env_.defaultFree = 100 * kGiB;  // room again, then short again: said again
  keeper_.RunCycle();
  env_.defaultFree = 0;
  keeper_.RunCycle();
  EXPECT_EQ(log_.Count("nothing more can be deleted"), 2);
}

// Files that vanish, folders that go and files that come while the round
// walks the tree: nothing of it is taken for a failure, a new file stays, the
// rest of the old files go.
TEST_F(HousekeepingTest, ATreeThatChangesWhileItIsWalkedIsCleanedWithoutHarm) {
  Overwrite("Keep", {Root("p1")}, {"Cam1", "Cam2"});
  const std::string cam1 = MakeDay("p1", "Cam1", "Schedule", 2026, 3, 1, 4);
  const std::string cam2 = MakeDay("p1", "Cam2", "Schedule", 2026, 3, 1, 3);
  MakeDay("p1", "Cam1", "Schedule", 2026, 3, 2, 2);
  int calls = 0;
  std::string arrived;
  env_.freeOf = [&](const std::string&) -> uint64_t {
    if (++calls == 2) {  // after the first file deleted
      fs::remove(cam1 + "/120013-vv1.avi");
      fs::remove_all(Root("p1") + "/Record/Cam2");
      arrived = MakeRecording(cam1, 2026, 3, 8, 11, 59, 0);  // written now by someone
    }
    return 0;
  };
  keeper_.RunCycle();
  EXPECT_TRUE(fs::exists(arrived));
  EXPECT_FALSE(fs::exists(cam2));
  EXPECT_FALSE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 3, 2)));
  EXPECT_EQ(log_.Count("delete file failed"), 0);
  EXPECT_EQ(CountFiles(), 1);
}

TEST_F(HousekeepingTest, FreeSpaceOfSharedDrivesCountsOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> drives;  // drive of paths 1 to 3; "" = path not set
    std::vector<uint64_t> freeGiB;
    bool deletes;
  } cases[] = {
      {"three drives, 8 + 6 + 5 = 19", {"D", "E", "F"}, {8, 6, 5}, true},
      {"three drives, 8 + 7 + 5 = 20", {"D", "E", "F"}, {8, 7, 5}, false},
      {"two paths on one drive with 15", {"D", "D", ""}, {15, 15, 0}, true},
      {"three paths on one drive with 15 each", {"D", "D", "D"}, {15, 15, 15}, true},
      {"paths 1 and 3 share a drive: 15 + 6", {"D", "E", "D"}, {15, 6, 15}, false},
      {"paths 2 and 3 share a drive: 10 + 9", {"D", "E", "E"}, {10, 9, 9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecListsFixture lists;
    TempFolder temp;
    FakeRecEnvironment env;
    env.now = env_.now;
    std::vector<std::string> paths;
    for (size_t i = 0; i < 3; ++i) {
      if (c.drives[i].empty()) {
        paths.push_back("");
        continue;
      }
      paths.push_back(temp.Path() + "p" + std::to_string(i + 1));
      env.drives[paths.back()] = c.drives[i];
      env.freeBytes[paths.back()] = c.freeGiB[i] * kGiB;
    }
    Overwrite("Keep", paths, {"Cam1"});
    const std::string old = paths[0] + "/Record/Cam1/Local/Schedule/2026/1/5";
    fs::create_directories(old);
    Housekeeper keeper(env);
    keeper.RunCycle();
    EXPECT_EQ(!fs::exists(old), c.deletes);
  }
}

TEST_F(HousekeepingTest, OnlyOverwriteSchemesThatAreOnAreCleaned) {
  RecSchemeInfo& stop = Overwrite("Stop", {Root("p1")}, {"Cam1"});
  stop.StorageScheme = 0;
  RecSchemeInfo& off = Overwrite("Off", {Root("p2")}, {"Cam2"});
  off.OnOff = 0;
  MakeDay("p1", "Cam1", "Schedule", 2026, 1, 5, 1);
  MakeDay("p2", "Cam2", "Schedule", 2026, 1, 5, 1);
  env_.defaultFree = 0;
  keeper_.RunCycle();
  EXPECT_TRUE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 1, 5)));
  EXPECT_TRUE(fs::exists(Day("p2", "Cam2", "Schedule", 2026, 1, 5)));
}

// A link inside the tree is removed as a link: what it points to stays.
TEST_F(HousekeepingTest, LinksAreDeletedNotFollowed) {
  Overwrite("Keep", {Root("p1")}, {"Cam1"});
  const std::string day = MakeDay("p1", "Cam1", "Schedule", 2026, 1, 5, 1);
  fs::create_directories(Root("elsewhere"));
  std::ofstream(Root("elsewhere") + "/precious.txt") << "keep";
  fs::create_directory_symlink(Root("elsewhere"), day + "/link");
  SetWritten(day + "/link", RecNowLocal(2026, 1, 5, 12, 0, 0).epochSeconds);
  env_.defaultFree = 0;
  keeper_.RunCycle();
  EXPECT_FALSE(fs::exists(day));
  EXPECT_TRUE(fs::exists(Root("elsewhere") + "/precious.txt"));
}

// A device, year, month or day folder of the tree that is a link to a folder
// elsewhere is never entered: what lies behind it stays, whatever its names.
// A storage path that is itself a link (a disk behind a folder) is cleaned.
TEST_F(HousekeepingTest, LinksAtEveryLevelOfTheTreeAreNeverEntered) {
  Overwrite("Keep", {Root("p1"), Root("linked")}, {"Cam1", "Cam2"});
  // Outside the tree: folders shaped like record days, with a canary file each.
  auto canary = [&](const std::string& folder) {
    fs::create_directories(Root("outside") + folder);
    std::ofstream(Root("outside") + folder + "/120010-vv1.avi") << "canary";
    return Root("outside") + folder + "/120010-vv1.avi";
  };
  const std::vector<std::string> canaries = {
      canary("/cam/Local/Schedule/2020/1/1"),
      canary("/year/1/1"),
      canary("/month/1"),
      canary("/day"),
  };
  fs::create_directories(Root("p1") + "/Record");
  fs::create_directory_symlink(Root("outside") + "/cam", Root("p1") + "/Record/Cam2");
  fs::create_directories(Day("p1", "Cam1", "Schedule", 2026, 1, 1));
  fs::create_directory_symlink(Root("outside") + "/year", Root("p1") + "/Record/Cam1/Local/Schedule/2019");
  fs::create_directory_symlink(Root("outside") + "/month", Root("p1") + "/Record/Cam1/Local/Schedule/2026/2");
  fs::create_directory_symlink(Root("outside") + "/day", Day("p1", "Cam1", "Schedule", 2026, 1, 2));
  const std::string ordinary = MakeDay("p1", "Cam1", "Motion", 2026, 1, 3, 1);
  // The second storage path is a link to a real disk folder: its days go.
  fs::create_directories(Root("disk"));
  fs::create_directory_symlink(Root("disk"), Root("linked"));
  const std::string onDisk = MakeDay("linked", "Cam1", "IO", 2026, 1, 4, 1);
  env_.defaultFree = 0;

  keeper_.RunCycle();
  for (const std::string& file : canaries) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(ordinary));
  EXPECT_FALSE(fs::exists(Root("disk") + "/Record/Cam1/Local/IO/2026/1/4"));
  EXPECT_TRUE(fs::is_directory(Root("disk")));
  EXPECT_EQ(log_.Count("delete file = " + Root("outside")), 0);
}

// Devices named "淺水" (9C 5C CB AE) and "乗水" (81 5C CB AE): their days are
// found and deleted in their own folders; the folder that both names gave
// when the 0x5C byte was taken for a separator is no folder of theirs.
TEST_F(HousekeepingTest, GbkNamesWithABackslashByteAreCleanedInTheirOwnFolders) {
  Overwrite("Keep", {Root("p1")}, {"\x9C\x5C\xCB\xAE", "\x81\x5C\xCB\xAE"});
  const std::string shallow = MakeDay("p1", "淺水", "Schedule", 2026, 1, 5, 1);
  const std::string ride = MakeDay("p1", "乗水", "Motion", 2026, 1, 6, 1);
  const std::string cut = MakeDay("p1", "\xEF\xBF\xBD/水", "Schedule", 2026, 1, 4, 1);
  env_.defaultFree = 0;
  keeper_.RunCycle();
  EXPECT_FALSE(fs::exists(shallow));
  EXPECT_FALSE(fs::exists(ride));
  EXPECT_TRUE(fs::exists(cut + "/120010-vv1.avi"));
  EXPECT_EQ(log_.Count("CRecFileManager: delete file = "), 2);
}

TEST_F(HousekeepingTest, OldestDaySearchRemovesEmptyYearsAndMonthsOnTheWay) {
  RecSchemeInfo& scheme = Overwrite("Keep", {Root("p1")}, {"Cam1"});
  const std::string kind = Root("p1") + "/Record/Cam1/Local/Schedule";
  fs::create_directories(kind + "/2025");
  MakeDay("p1", "Cam1", "Schedule", 2026, 2, 3, 1);
  MakeDay("p1", "Cam1", "Schedule", 2027, 1, 1, 1);
  // The empty year is removed; its last day stands for it this time.
  EXPECT_EQ(keeper_.FindOldestRecordDay(scheme), (RecDate{2025, 12, 31}));
  EXPECT_FALSE(fs::exists(kind + "/2025"));
  fs::create_directories(kind + "/2026/1");
  EXPECT_EQ(keeper_.FindOldestRecordDay(scheme), (RecDate{2026, 1, 31}));  // 2026/1 has no days: removed
  EXPECT_FALSE(fs::exists(kind + "/2026/1"));
  EXPECT_EQ(keeper_.FindOldestRecordDay(scheme), (RecDate{2026, 2, 3}));
  EXPECT_EQ(log_.Count("Remove empty directory: "), 2);
}

TEST_F(HousekeepingTest, DriveWithoutAFreeSpaceFigureTakesNoPart) {
  Overwrite("Keep", {Root("p1")}, {"Cam1"});
  MakeDay("p1", "Cam1", "Schedule", 2026, 1, 5, 1);
  env_.freeBytes[Root("p1")] = std::nullopt;
  keeper_.RunCycle();
  EXPECT_TRUE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 1, 5)));
  EXPECT_EQ(log_.Count("CRecFileManager: Can't read the free space of the storage path"), 1);
}

// A scheme short of space also deletes the day kept by other overwrite schemes
// on its drive; stop-when-full schemes and other drives keep theirs.
TEST_F(HousekeepingTest, OldDaysGoForEveryOverwriteSchemeOnTheSameDrive) {
  env_.drives[Root("p1")] = "D";
  env_.drives[Root("p2")] = "D";
  env_.drives[Root("p3")] = "E";
  Overwrite("A", {Root("p1")}, {"Cam1"});
  Overwrite("B", {Root("p2")}, {"Cam2"});
  RecSchemeInfo& stop = Overwrite("C", {Root("p2")}, {"Cam3"});
  stop.StorageScheme = 0;
  Overwrite("D", {Root("p3")}, {"Cam4"});
  MakeDay("p1", "Cam1", "Schedule", 2026, 1, 5, 1);
  MakeDay("p2", "Cam2", "Schedule", 2026, 1, 5, 1);
  MakeDay("p2", "Cam3", "Schedule", 2026, 1, 5, 1);
  MakeDay("p3", "Cam4", "Schedule", 2026, 1, 5, 1);
  env_.freeBytes[Root("p1")] = 1 * kGiB;
  env_.freeBytes[Root("p2")] = 1 * kGiB;
  keeper_.RunCycle();
  EXPECT_FALSE(fs::exists(Day("p1", "Cam1", "Schedule", 2026, 1, 5)));
  EXPECT_FALSE(fs::exists(Day("p2", "Cam2", "Schedule", 2026, 1, 5)));
  EXPECT_TRUE(fs::exists(Day("p2", "Cam3", "Schedule", 2026, 1, 5)));
  EXPECT_TRUE(fs::exists(Day("p3", "Cam4", "Schedule", 2026, 1, 5)));
}

}  // namespace
