/*
 * Checks how the program finds its own file and folder, and how folder paths written with either
 * separator, a drive letter or multibyte names are created and checked on disk. Each case works
 * inside a TempFolder. Cases that redirect the program folder or the drive root through paths set
 * it back to an empty string at the end, and the first case shows that an empty program folder
 * returns GetModuleDir to the running file's own folder.
 */
#include "core/program/module_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

TEST(ModulePath, ProgramFileAndFolder) {
  const std::string file = GetModuleFileNameStr();
  ASSERT_FALSE(file.empty());
  EXPECT_NE(file.find("test_core"), std::string::npos);
  const std::string dir = GetModuleDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // compare returns 0 only when the file path begins with the whole folder string, so the folder
  // is a prefix of the program's path.
  EXPECT_EQ(file.compare(0, dir.size(), dir), 0);

  TempFolder temp;
  // A program folder set here overrides the one taken from the running file until an empty one is
  // set again.
  paths::SetProgramFolder(temp.Path());
  EXPECT_EQ(GetModuleDir(), temp.Path());
  paths::SetProgramFolder("");
  EXPECT_EQ(GetModuleDir(), dir);
}

TEST(CreateDirectoryTree, NestedExistingAndTrailingSeparator) {
  TempFolder temp;
  // Backslashes and slashes alike, trailing separator dropped.
  EXPECT_TRUE(CreateDirectoryTree(temp.Path() + "a\\b\\c\\"));
  EXPECT_TRUE(fs::is_directory(temp.File("a/b/c")));
  EXPECT_TRUE(CreateDirectoryTree(temp.Path() + "x/y/z"));
  EXPECT_TRUE(fs::is_directory(temp.File("x/y/z")));

  // An existing folder is left as it is, content included.
  std::FILE* f = std::fopen(temp.File("a/b/keep.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(CreateDirectoryTree(temp.Path() + "a\\b"));
  EXPECT_TRUE(fs::exists(temp.File("a/b/keep.txt")));

  // A folder cannot be made below a file.
  EXPECT_FALSE(CreateDirectoryTree(temp.Path() + "a/b/keep.txt/sub"));
  // The root already exists, so it succeeds the same way an existing folder does.
  EXPECT_TRUE(CreateDirectoryTree("/"));
}

TEST(CreateDirectoryTree, DriveRootLeftAloneLogFolderCreated) {
  TempFolder temp;
  // With a drive root set, a path starting "D:\\" lands in a folder D below the temp folder; the
  // bare drive is not created, only what lies below it.
  paths::SetDriveRoot(temp.Path());

  EXPECT_TRUE(CreateDirectoryTree("D:\\"));
  EXPECT_FALSE(fs::exists(temp.File("D")));
  EXPECT_TRUE(CreateDirectoryTree("D:\\Vemo-Log\\"));
  EXPECT_TRUE(fs::is_directory(temp.File("D/Vemo-Log")));
  EXPECT_TRUE(DirectoryExists("D:\\Vemo-Log"));
  paths::SetDriveRoot("");
}

// A log folder named after a Chinese window title: "淺" (9C 5C) and "乗" (81 5C)
// end in the byte of '\\', which is no separator inside them.
TEST(CreateDirectoryTree, GbkNamesEndingInTheBackslashByteStayWhole) {
  TempFolder temp;
  paths::SetDriveRoot(temp.Path());
  EXPECT_TRUE(CreateDirectoryTree("D:\\\x9C\x5C-Log\\\x81\x5C"));
  EXPECT_TRUE(CreateDirectoryTree("D:\\\x9C\x5C-Log\\\x81\x5C\x9C\x5C\\"));
  std::vector<std::string> made;
  // Every folder made below the mapped drive is collected relative to it and then sorted, so the
  // comparison does not depend on the iterator's order.
  for (const auto& entry : fs::recursive_directory_iterator(temp.File("D"))) {
    made.push_back(fs::relative(entry.path(), temp.File("D")).string());
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"淺-Log", "淺-Log/乗", "淺-Log/乗淺"}));
  EXPECT_TRUE(DirectoryExists("D:\\\x9C\x5C-Log\\\x81\x5C"));
  paths::SetDriveRoot("");
}

TEST(DirectoryExists, FoldersOnly) {
  TempFolder temp;
  std::FILE* f = std::fopen(temp.File("file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(DirectoryExists(temp.Path().c_str()));
  EXPECT_FALSE(DirectoryExists(temp.File("file").c_str()));
  EXPECT_FALSE(DirectoryExists(temp.File("missing").c_str()));
  // Null and empty paths both report false.
  EXPECT_FALSE(DirectoryExists(nullptr));
  EXPECT_FALSE(DirectoryExists(""));
}
