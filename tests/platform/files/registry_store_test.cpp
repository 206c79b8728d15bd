#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/text/codepage.h"

namespace {

const std::string kRun = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kVemo = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemo";

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { regstore::SetFilePath(folder_.File("sub/registry.ini")); }
  void TearDown() override { regstore::SetFilePath(""); }
  TempFolder folder_;
};

}  // namespace

TEST_F(RegistryStoreTest, StringsAndDwordsRoundTripThroughTheFile) {
  const std::string gbk = codepage::Utf8ToGbk("C:/程序/Vemo.exe, \"quoted\" =;#[x]");
  ASSERT_TRUE(regstore::WriteString(kRun, "Vemo", gbk));
  ASSERT_TRUE(regstore::WriteDword(kVemo, "EnableLUA", 0xFFFFFFFFu));
  ASSERT_TRUE(regstore::WriteString(kVemo, "Language", ""));

  std::string text;
  EXPECT_TRUE(regstore::ReadString(kRun, "Vemo", text));
  EXPECT_EQ(text, gbk);
  DWORD value = 0;
  EXPECT_TRUE(regstore::ReadDword(kVemo, "EnableLUA", value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  text = "kept";
  EXPECT_TRUE(regstore::ReadString(kVemo, "Language", text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(fileapi::Exists(folder_.File("sub/registry.ini")));
}

TEST_F(RegistryStoreTest, FailedReadsLeaveTheOutputAndTypesMustMatch) {
  ASSERT_TRUE(regstore::WriteDword(kVemo, "Count", 7));
  ASSERT_TRUE(regstore::WriteString(kVemo, "Name", "12"));
  std::string text = "kept";
  DWORD value = 99;
  EXPECT_FALSE(regstore::ReadString(kVemo, "Count", text));
  EXPECT_FALSE(regstore::ReadDword(kVemo, "Name", value));
  EXPECT_FALSE(regstore::ReadString(kVemo, "Missing", text));
  EXPECT_FALSE(regstore::ReadDword(kRun, "Count", value));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(value, 99u);
  EXPECT_EQ(regstore::QueryValue(kVemo, "Count"), regstore::ValueType::Dword);
  EXPECT_EQ(regstore::QueryValue(kVemo, "Name"), regstore::ValueType::String);
  EXPECT_EQ(regstore::QueryValue(kVemo, "Missing"), regstore::ValueType::None);
}

TEST_F(RegistryStoreTest, KeysAndNamesIgnoreCase) {
  ASSERT_TRUE(regstore::WriteString(kRun, "Vemo", "a"));
  std::string text;
  EXPECT_TRUE(
      regstore::ReadString("hkey_local_machine\\SOFTWARE\\microsoft\\windows\\currentversion\\run\\", "VEMO", text));
  EXPECT_EQ(text, "a");
  ASSERT_TRUE(regstore::WriteString(kRun, "vemo", "b"));
  EXPECT_TRUE(regstore::ReadString(kRun, "Vemo", text));
  EXPECT_EQ(text, "b");
  EXPECT_TRUE(regstore::KeyExists("HKEY_LOCAL_MACHINE\\software\\MICROSOFT\\Windows\\CurrentVersion\\RUN"));
}

TEST_F(RegistryStoreTest, KeysExistOnceCreatedAndValuesCanBeDeleted) {
  EXPECT_FALSE(regstore::KeyExists(kRun));
  ASSERT_TRUE(regstore::CreateKey(kRun));
  EXPECT_TRUE(regstore::KeyExists(kRun));
  EXPECT_FALSE(regstore::KeyExists(kRun + "\\Deeper"));

  ASSERT_TRUE(regstore::WriteString(kRun, "Vemo", "x"));
  EXPECT_TRUE(regstore::DeleteValue(kRun, "VEMO"));
  EXPECT_FALSE(regstore::DeleteValue(kRun, "Vemo"));
  EXPECT_EQ(regstore::QueryValue(kRun, "Vemo"), regstore::ValueType::None);
  EXPECT_TRUE(regstore::KeyExists(kRun));  // the key stays without its value
}

TEST_F(RegistryStoreTest, BadNamesAreRefused) {
  EXPECT_FALSE(regstore::WriteString(kRun, "a/b", "x"));
  EXPECT_FALSE(regstore::WriteString(kRun, "a\\b", "x"));
  EXPECT_FALSE(regstore::WriteString(kRun, "", "x"));
  EXPECT_FALSE(regstore::WriteString(kRun, "(key)", "x"));
  EXPECT_FALSE(regstore::WriteDword("\\\\", "v", 1));
  EXPECT_FALSE(regstore::CreateKey(""));
}

TEST_F(RegistryStoreTest, WritesFromManyThreadsAllLand) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (DWORD i = 0; i < 20; ++i) {
        regstore::WriteDword(kVemo, "v" + std::to_string(t) + "_" + std::to_string(i), i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (DWORD i = 0; i < 20; ++i) {
      DWORD value = 999;
      EXPECT_TRUE(regstore::ReadDword(kVemo, "v" + std::to_string(t) + "_" + std::to_string(i), value));
      EXPECT_EQ(value, i);
    }
  }
}

// Only a regular file of a sane size is read. One too large is put aside and
// the store starts afresh; a pipe (never waited on), a folder or a file that
// cannot be read is left as it is: reads find nothing, writes fail. Each is
// noted once for the log.
TEST_F(RegistryStoreTest, OnlyARegularFileOfASaneSizeIsRead) {
  namespace fs = std::filesystem;
  enum class Kind { kPipe, kFolder, kForbidden, kLarge };
  const struct {
    Kind kind;
    const char* noted;
    bool usableAfter;  // writes land afterwards (the file was put aside)
  } cases[] = {
      {Kind::kPipe, "is not a file: it is a named pipe (FIFO): left as it is", false},
      {Kind::kFolder, "is not a file: it is a folder: left as it is", false},
      {Kind::kForbidden, "cannot be read: left as it is", false},
      {Kind::kLarge, "is larger than any the program writes: put aside as", true},
  };
  const std::string file = folder_.File("sub/registry.ini");
  fs::create_directories(folder_.File("sub"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noted);
    fs::remove_all(file);
    fs::remove_all(file + ".bad");
    regstore::KeyExists(kRun);  // the store sees a usable (missing) file between the cases
    regstore::TakeFileNotes();
    switch (c.kind) {
      case Kind::kPipe: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      case Kind::kFolder: fs::create_directory(file); break;
      case Kind::kForbidden:
        std::ofstream(file) << "[hkey_local_machine]\n(key)=1\n";
        fs::permissions(file, fs::perms::none);
        break;
      case Kind::kLarge:
        std::ofstream(file) << "[hkey_local_machine]\n";
        fs::resize_file(file, uint64_t{2} << 30);  // sparse: no disk is used
        break;
    }
    const bool asNobody = c.kind == Kind::kForbidden && ::geteuid() == 0;
    if (asNobody) ::setfsuid(65534);  // this thread reads as a user without the right
    std::string text = "kept";
    EXPECT_FALSE(regstore::ReadString(kVemo, "Language", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(regstore::KeyExists(kRun));
    EXPECT_EQ(regstore::WriteString(kRun, "Vemo", "/opt/vemo/Vemo.exe"), c.usableAfter);
    EXPECT_EQ(regstore::ReadString(kRun, "Vemo", text), c.usableAfter);
    if (asNobody) ::setfsuid(0);

    const std::vector<regstore::FileNote> notes = regstore::TakeFileNotes();
    ASSERT_EQ(notes.size(), 1u) << "noted once, however often the file was asked for";
    EXPECT_NE(notes[0].text.find(file), std::string::npos) << notes[0].text;
    EXPECT_NE(notes[0].text.find(c.noted), std::string::npos) << notes[0].text;
    EXPECT_EQ(notes[0].path, file);
    EXPECT_EQ(notes[0].kind, c.usableAfter ? regstore::FileNote::kSetAside : regstore::FileNote::kUnreadable);
    if (c.kind == Kind::kLarge) {
      EXPECT_EQ(fs::file_size(file + ".bad"), uint64_t{2} << 30);
      EXPECT_LT(fs::file_size(file), 4096u);
    } else {
      EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "left as it is";
      EXPECT_FALSE(fs::exists(file + ".bad"));
    }
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
  }
  // Usable again: the store reads and writes it.
  fs::remove_all(file);
  EXPECT_TRUE(regstore::WriteDword(kVemo, "Count", 3));
  EXPECT_TRUE(regstore::TakeFileNotes().empty());

  // Too large a second time: put aside beside the first copy, which stays.
  std::ofstream(file + ".bad") << "the first copy";
  { std::ofstream(file, std::ios::trunc) << "[hkey_local_machine]\n"; }
  fs::resize_file(file, uint64_t{2} << 30);
  EXPECT_FALSE(regstore::KeyExists(kRun));
  const std::vector<regstore::FileNote> again = regstore::TakeFileNotes();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].copy, file + ".bad.2");
  EXPECT_EQ(fs::file_size(file + ".bad.2"), uint64_t{2} << 30);
  std::ifstream first(file + ".bad");
  std::string kept;
  std::getline(first, kept);
  EXPECT_EQ(kept, "the first copy");
  fs::remove_all(file + ".bad.2");
}

TEST(RegistryStorePath, DefaultFollowsTheEnvironment) {
  EXPECT_EQ(regstore::DefaultPath("/tmp/elsewhere.ini", "/tmp/cfg"), "/tmp/elsewhere.ini");
  EXPECT_EQ(regstore::DefaultPath("", "/tmp/cfg"), "/tmp/cfg/vemo/registry.ini");
  EXPECT_EQ(regstore::DefaultPath(nullptr, "/tmp/cfg"), "/tmp/cfg/vemo/registry.ini");
  // Without a file of its own the store follows the configuration folder in use.
  paths::SetConfigHome("/tmp/cfg");
  EXPECT_EQ(regstore::FilePath(), "/tmp/cfg/vemo/registry.ini");
  paths::SetConfigHome("");
}

// A file that holds nothing the program wrote (empty, random bytes, lines
// that are no settings) is put aside and noted, and the store starts afresh:
// the settings read as their defaults are then the store's own, said once. A
// file the program wrote (Chinese texts, quotes, separators in its values) is
// read as it is.
TEST_F(RegistryStoreTest, AFileOfNothingTheProgramWroteIsPutAsideAndNoted) {
  namespace fs = std::filesystem;
  const std::string file = folder_.File("sub/registry.ini");
  fs::create_directories(folder_.File("sub"));
  const std::string random = RandomBytes(700, 7);
  const struct {
    const char* what;
    std::string bytes;
    const char* noted;
  } cases[] = {
      {"empty", "", "is empty: put aside as"},
      {"random bytes", random, "is not what the program writes: put aside as"},
      {"text that is no settings", "Language English\nthis is not an ini file\n", "is not what the program writes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    fs::remove_all(file + ".bad");
    regstore::TakeFileNotes();
    std::ofstream(file, std::ios::binary) << c.bytes;
    std::string text = "kept";
    EXPECT_FALSE(regstore::ReadString(kVemo, "Language", text));
    EXPECT_FALSE(regstore::KeyExists(kRun));
    const std::vector<regstore::FileNote> notes = regstore::TakeFileNotes();
    ASSERT_EQ(notes.size(), 1u) << "noted once";
    EXPECT_EQ(notes[0].kind, regstore::FileNote::kDamaged);
    EXPECT_NE(notes[0].text.find(c.noted), std::string::npos) << notes[0].text;
    EXPECT_EQ(notes[0].copy, file + ".bad");
    EXPECT_EQ(ReadFile(file + ".bad"), c.bytes) << "kept as it was";
    // The store starts afresh: what it writes it reads, without a word.
    EXPECT_TRUE(regstore::WriteString(kVemo, "Language", codepage::Utf8ToGbk("English 中文 \"=;#[x]")));
    EXPECT_TRUE(regstore::ReadString(kVemo, "Language", text));
    EXPECT_EQ(text, codepage::Utf8ToGbk("English 中文 \"=;#[x]"));
    EXPECT_TRUE(regstore::TakeFileNotes().empty());
  }
}
