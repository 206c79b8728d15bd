// A copy of a file kept aside (fileapi::KeepAside): made once however often
// the same bytes are kept again, a new one for other bytes, an earlier copy
// never replaced, and only a copy of the file's own ("<file>.bad",
// "<file>.bad.<n>") taken for one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "platform/files/file_api.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> Entries(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace

TEST(FileAside, TheSameBytesAreKeptOnceAndOthersBesideThem) {
  TempFolder folder;
  const std::string file = folder.File("DevInfo.xml");
  WriteFile(file, "damaged");
  struct Keep {
    std::string bytes;
    const char* copy;  // the copy given, beside the file
  } keeps[] = {
      {"damaged", ".bad"},                  // the first copy
      {"damaged", ".bad"},                  // again: that copy
      {"other", ".bad.2"},                  // other bytes: a copy of their own
      {"damaged", ".bad"},                  // the first bytes again: their copy, among the others
      {"other", ".bad.2"}, {"", ".bad.3"},  // no bytes at all
      {"", ".bad.3"},
  };
  for (const Keep& keep : keeps) {
    SCOPED_TRACE("\"" + keep.bytes + "\"");
    EXPECT_EQ(fileapi::KeepAside(file, keep.bytes.data(), keep.bytes.size()), file + keep.copy);
    EXPECT_EQ(ReadFile(file + keep.copy), keep.bytes);
  }
  EXPECT_EQ(Entries(folder),
            (std::set<std::string>{"DevInfo.xml", "DevInfo.xml.bad", "DevInfo.xml.bad.2", "DevInfo.xml.bad.3"}));
}

TEST(FileAside, OnlyTheFilesOwnCopiesAreTakenForOne) {
  TempFolder folder;
  const std::string file = folder.File("RecInfo.xml");
  for (const char* other : {"RecInfo.xml.badx", "RecInfo.xml.bad.x", "RecInfo.xml.bad.", "RecInfo.xml.tmp1-2",
                            "xRecInfo.xml.bad", "RecInfo.xml.bad.2.bak"}) {
    WriteFile(folder.File(other), "schemes");
  }
  std::filesystem::create_directory(folder.File("RecInfo.xml.bad"));  // taken, but no copy
  WriteFile(folder.File("RecInfo.xml.bad.7"), "schemes");
  EXPECT_EQ(fileapi::KeepAside(file, "schemes", 7), file + ".bad.7") << "an earlier copy, wherever it stands";
  EXPECT_EQ(fileapi::KeepAside(file, "panes", 5), file + ".bad.2") << "the first free name";
  EXPECT_EQ(ReadFile(folder.File("RecInfo.xml.bad.7")), "schemes");
}
