/*
 * Tests how Windows-form paths, including GBK bytes, become native paths below a drive root. It
 * also tests separator handling that never splits a two-byte GBK character, and defaults for the
 * drive root, configuration and program folders taken from an environment lookup or from set
 * values. Also covered are fileapi whole-file writes, directories, renames and mask searches, and
 * a FolderHandle that never follows links below its top. DriveRoot and the Set* calls change state
 * shared by the process, so each test puts the empty value back when done.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "platform/files/file_api.h"
#include "platform/files/folder_handle.h"
#include "platform/files/paths.h"

namespace {

// Sets the process-wide drive root for one scope; the destructor sets it back to empty so later
// tests see the default root.
class DriveRoot {
 public:
  explicit DriveRoot(const std::string& root) { paths::SetDriveRoot(root); }
  ~DriveRoot() { paths::SetDriveRoot(""); }
};

// An environment of its own: variable name -> value.
paths::EnvLookup Env(std::map<std::string, std::string> values) {
  // The lambda owns the moved map, so each returned c_str stays valid as long as the lookup lives;
  // a missing name gives nullptr, as an unset variable would.
  return [values = std::move(values)](const char* name) -> const char* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

// The drive letter is upper-cased ("d:" goes to /D) and the root's trailing slash is not doubled.
// A letter with no backslash after the colon still maps, a POSIX path or a relative path keeps its
// form with only backslashes turned into slashes, and GBK bytes come out as UTF-8 text.
TEST(Paths, WindowsFormPathsMapToNativePaths) {
  DriveRoot root("/srv/drives/");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:\\Vemo-Log\\clientlog.txt", "/srv/drives/D/Vemo-Log/clientlog.txt"},
      {"d:\\", "/srv/drives/D/"},
      {"E:Record", "/srv/drives/E/Record"},
      {"/opt/vemo/Config\\DevInfo.xml", "/opt/vemo/Config/DevInfo.xml"},
      {"Config\\UserInfo.xml", "Config/UserInfo.xml"},
      {"/x/\xD5\xC5\xC8\xFD", "/x/张三"},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::NativePath(c.in), c.out) << c.in;
}

// A storage path as the user chose it, and a name below it: one separator
// between them, however the path ends.
TEST(Paths, AChildPathHasOneSeparatorAfterItsFolder) {
  // A backslash is added only when the folder does not already end in a separator: "/srv/video/"
  // takes none, "/srv/video" takes one, and "" gives "\\Record".
  struct Case {
    const char* folder;
    const char* child;
  } cases[] = {
      {"D:\\", "D:\\Record"},
      {"E:\\Video\\", "E:\\Video\\Record"},
      {"/srv/video/", "/srv/video/Record"},
      {"E:\\Video", "E:\\Video\\Record"},
      {"/srv/video", "/srv/video\\Record"},
      {"", "\\Record"},
      // "\x81\x5C" is one GBK character: its second byte is no separator.
      {"D:\\\x81\x5C", "D:\\\x81\x5C\\Record"},
      {"D:\\\x81\x5C\\", "D:\\\x81\x5C\\Record"},
  };
  // A root given without a trailing slash yields the same native paths as one given with it.
  DriveRoot root("/srv/drives");
  for (const Case& c : cases) {
    EXPECT_EQ(paths::ChildPath(c.folder, "Record"), c.child) << c.folder;
  }
  EXPECT_EQ(paths::NativePath(paths::ChildPath("D:\\", "Record")), "/srv/drives/D/Record");
  EXPECT_EQ(paths::NativePath(paths::ChildPath("E:\\Video\\", "Record")), "/srv/drives/E/Video/Record");
}

// GBK characters whose second byte has the value of '\\' (0x5C): "淺" 9C 5C,
// "乗" 81 5C, "嘰" 87 5C, "俓" 82 5C, "塡" 89 5C; "水" is CB AE.
TEST(Paths, GbkCharactersEndingInTheBackslashByteStayWhole) {
  DriveRoot root("/srv/drives");
  struct Case {
    const char* in;
    const char* native;
  } cases[] = {
      {"D:\\Rec\\Record\\\x9C\x5C\xCB\xAE\\Local", "/srv/drives/D/Rec/Record/淺水/Local"},
      {"D:\\Rec\\Record\\\x81\x5C\xCB\xAE\\Local", "/srv/drives/D/Rec/Record/乗水/Local"},
      {"Config\\\x87\x5C\\\x82\x5C\x89\x5C.xml", "Config/嘰/俓塡.xml"},
      {"D:\\\x9C\x5C", "/srv/drives/D/淺"},  // the last byte is the character's, not a separator
  };
  for (const Case& c : cases) EXPECT_EQ(paths::NativePath(c.in), c.native) << c.native;
  // Two names that differ only in their first character never meet in one folder.
  EXPECT_NE(paths::NativePath("D:\\\x9C\x5C\xCB\xAE"), paths::NativePath("D:\\\x81\x5C\xCB\xAE"));

  // The bytes are D, colon, backslash, 9C 5C CB AE, backslash, 81 5C. Only offsets 2 and 7 are
  // separators; the 5C bytes at 4 and 9 are second bytes of characters.
  const std::string path = "D:\\\x9C\x5C\xCB\xAE\\\x81\x5C";
  EXPECT_EQ(paths::SeparatorPositions(path), (std::vector<size_t>{2, 7}));
  EXPECT_EQ(paths::LastSeparator(path), 7u);
  // The path's last byte is 5C, but as part of a character it is no separator.
  EXPECT_FALSE(paths::EndsWithSeparator(path));
  EXPECT_TRUE(paths::EndsWithSeparator(path + "\\"));
  EXPECT_EQ(paths::BaseName(path), "\x81\x5C");
  // With no separator, BaseName returns the whole text and LastSeparator returns npos.
  EXPECT_EQ(paths::BaseName("\x9C\x5C"), "\x9C\x5C");
  EXPECT_FALSE(paths::HasSeparator("\x9C\x5C\x81\x5C"));
  EXPECT_TRUE(paths::HasSeparator("a/b"));
  EXPECT_EQ(paths::LastSeparator("abc"), std::string::npos);
}

// The drive root comes from VEMO_DRIVE_ROOT with its trailing slash removed, or XDG_DATA_HOME plus
// /vemo/drives, or HOME plus /.local/share/vemo/drives, or /tmp in place of HOME. An empty value
// counts as unset. The configuration folder comes from XDG_CONFIG_HOME, or HOME plus /.config, or
// /tmp/.config.
TEST(Paths, DriveRootAndConfigHomeFollowTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* driveRoot;
    const char* configHome;
  } cases[] = {
      {{{"VEMO_DRIVE_ROOT", "/srv/drives/"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}},
       "/srv/drives",
       "/c"},
      {{{"VEMO_DRIVE_ROOT", ""}, {"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "/d/vemo/drives", "/h/.config"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/vemo/drives", "/h/.config"},
      {{}, "/tmp/.local/share/vemo/drives", "/tmp/.config"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths::DriveRoot(Env(c.env)), c.driveRoot);
    EXPECT_EQ(paths::ConfigHome(Env(c.env)), c.configHome);
  }
  // The process's own: the environment it started with, until a folder is set.
  EXPECT_EQ(paths::DriveRoot(), paths::DriveRoot(paths::ProcessEnv));
  // A set folder loses its trailing slash; setting "" returns to the environment's value.
  paths::SetConfigHome("/tmp/cfg/");
  EXPECT_EQ(paths::ConfigHome(), "/tmp/cfg");
  paths::SetConfigHome("");
  EXPECT_EQ(paths::ConfigHome(), paths::ConfigHome(paths::ProcessEnv));
}

// The program folder always ends in '/' and is a prefix of the program file. A set folder gets the
// slash added, and "" restores the executable's folder.
TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessSet) {
  std::string folder = paths::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(paths::ProgramFile().rfind(folder, 0), 0u);
  paths::SetProgramFolder("/tmp/prog");
  EXPECT_EQ(paths::ProgramFolder(), "/tmp/prog/");
  paths::SetProgramFolder("");
  EXPECT_EQ(paths::ProgramFolder(), folder);
}

// A single entry in the folder after two writes shows that no temporary file is left beside the
// target.
TEST(FileApi, WriteWholeReplacesContentAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const std::string file = dir.File("a.xml");
  ASSERT_TRUE(fileapi::WriteWhole(file, "old", 3));
  ASSERT_TRUE(fileapi::WriteWhole(file, "new content", 11));
  std::string text;
  ASSERT_TRUE(fileapi::ReadWhole(file, text));
  EXPECT_EQ(text, "new content");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// With a missing parent folder, the write fails and the read finds nothing; Size gives -1 for a
// file that does not exist.
TEST(FileApi, FailedWriteKeepsNothingAndReportsFailure) {
  TempFolder dir;
  EXPECT_FALSE(fileapi::WriteWhole(dir.File("missing/a.xml"), "x", 1));
  std::string text;
  EXPECT_FALSE(fileapi::ReadWhole(dir.File("missing/a.xml"), text));
  EXPECT_EQ(fileapi::Size(dir.File("nothing")), -1);
}

// MakeDirectory succeeds for a folder that exists and fails when the parent is missing; WriteWhole
// and Rename accept the backslash form.
TEST(FileApi, DirectoriesAndRenames) {
  TempFolder dir;
  EXPECT_TRUE(fileapi::MakeDirectory(dir.File("sub")));
  EXPECT_TRUE(fileapi::MakeDirectory(dir.File("sub")));  // already there
  EXPECT_TRUE(fileapi::IsDirectory(dir.File("sub")));
  EXPECT_FALSE(fileapi::MakeDirectory(dir.File("no/such/parent")));
  ASSERT_TRUE(fileapi::WriteWhole(dir.File("sub\\f.txt"), "1", 1));
  EXPECT_TRUE(fileapi::Rename(dir.File("sub\\f.txt"), dir.File("g.txt")));
  EXPECT_TRUE(fileapi::Exists(dir.File("g.txt")));
  EXPECT_FALSE(fileapi::IsDirectory(dir.File("g.txt")));
  EXPECT_TRUE(fileapi::Remove(dir.File("g.txt")));
  EXPECT_FALSE(fileapi::Exists(dir.File("g.txt")));
}

TEST(FileApi, FindFilesListsAFolderByMask) {
  TempFolder dir;
  std::filesystem::create_directory(dir.File("sub.avi"));
  for (const char* name : {"a.avi", "b.AVI", "c.txt", "\xD5\xC5.avi"}) {
    ASSERT_TRUE(fileapi::WriteWhole(dir.File(name), "12345", 5));
  }
  // Sorts the names so the order of the folder listing does not matter, and adds a marker when
  // FindFiles reports that the folder could not be searched.
  auto list = [](const std::string& pattern) {
    std::vector<std::string> names;
    const bool found = fileapi::FindFiles(pattern, [&](const fileapi::FoundEntry& e) {
      names.push_back(e.Name() + (e.IsDirectory() ? "/" : ":" + std::to_string(e.Size())));
    });
    std::sort(names.begin(), names.end());
    if (!found) names.push_back("(no folder)");
    return names;
  };
  using Names = std::vector<std::string>;
  // A name in Chinese comes back as GBK text.
  EXPECT_EQ(list(dir.Path() + "*.*"), (Names{"a.avi:5", "b.AVI:5", "c.txt:5", "sub.avi/", "\xD5\xC5.avi:5"}));
  EXPECT_EQ(list(dir.Path() + "*"), list(dir.Path() + "*.*"));
  // Matching is case-sensitive ("b.AVI" is left out) and includes folders. For "?.*" the two-byte
  // GBK name counts as one character, while "sub.avi" has three.
  EXPECT_EQ(list(dir.Path() + "*.avi"), (Names{"a.avi:5", "sub.avi/", "\xD5\xC5.avi:5"}));
  EXPECT_EQ(list(dir.Path() + "?.*"), (Names{"a.avi:5", "b.AVI:5", "c.txt:5", "\xD5\xC5.avi:5"}));
  EXPECT_EQ(list(dir.File("missing\\*.*")), (Names{"(no folder)"}));
}

}  // namespace

// Below the folder it was opened on, a handle enters real folders only: a
// link is listed as a link, never entered, opened through or emptied.
TEST(FolderHandle, NeverFollowsALinkBelowItsTop) {
  // Builds top/real/file and elsewhere/canary. It adds a folder link top/linkdir to elsewhere, a
  // file link real/linkfile to the canary, and toplink to top.
  TempFolder temp;
  const std::string top = temp.Path() + "top";
  std::filesystem::create_directories(top + "/real");
  std::filesystem::create_directories(temp.Path() + "elsewhere");
  std::ofstream(temp.Path() + "elsewhere/canary") << "keep";
  std::ofstream(top + "/real/file") << "x";
  std::filesystem::create_directory_symlink(temp.Path() + "elsewhere", top + "/linkdir");
  std::filesystem::create_symlink(temp.Path() + "elsewhere/canary", top + "/real/linkfile");
  std::filesystem::create_directory_symlink(temp.Path() + "top", temp.Path() + "toplink");

  // The top may be reached through a link.
  const fileapi::FolderHandle folder = fileapi::FolderHandle::Open(temp.Path() + "toplink");
  ASSERT_TRUE(folder.IsOpen());
  std::map<std::string, fileapi::FolderHandle::Kind> kinds;
  // List reports only the top's own entries; the folder link is listed as kLink, not as a folder.
  folder.List([&](const fileapi::FolderHandle::Entry& e) { kinds[e.name] = e.kind; });
  EXPECT_EQ(kinds,
            (std::map<std::string, fileapi::FolderHandle::Kind>{{"linkdir", fileapi::FolderHandle::Kind::kLink},
                                                                {"real", fileapi::FolderHandle::Kind::kFolder}}));
  // Links, dot names, an empty name, and names holding either separator are refused by both Sub
  // and MakeSub.
  for (const char* name : {"linkdir", "..", ".", "", "real/..", "real\\x"}) {
    EXPECT_FALSE(folder.Sub(name).IsOpen()) << name;
    EXPECT_FALSE(folder.MakeSub(name).IsOpen()) << name;
  }
  EXPECT_FALSE(folder.Sub("missing").IsOpen());
  const fileapi::FolderHandle real = folder.Sub("real");
  ASSERT_TRUE(real.IsOpen());
  // OpenFile refuses the file link with -1, while the real file opens.
  EXPECT_EQ(real.OpenFile("linkfile"), -1);
  const int fd = real.OpenFile("file");
  EXPECT_GE(fd, 0);
  ::close(fd);
  int error = 0;
  // RemoveEntry removes the links themselves; the canary they point to is still there afterwards.
  EXPECT_TRUE(real.RemoveEntry("linkfile", &error));
  EXPECT_TRUE(folder.RemoveEntry("linkdir", &error));
  // RemoveFolder does not empty a folder; it fails while real still holds its file.
  EXPECT_FALSE(folder.RemoveFolder("real", &error));  // not empty
  EXPECT_TRUE(std::filesystem::exists(temp.Path() + "elsewhere/canary"));
  EXPECT_FALSE(std::filesystem::exists(top + "/linkdir"));
  EXPECT_TRUE(folder.MakeSub("new").IsOpen());
  EXPECT_TRUE(std::filesystem::is_directory(top + "/new"));
}
