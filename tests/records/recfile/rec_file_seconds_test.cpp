// A record file's length in seconds as the day map takes it: from the summary
// the recorder writes when it closes a file, else from the reader, and from
// the kept figures while the file stays as it was.
#include "records/recfile/rec_file_seconds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clipta/record_file_writer.h"
#include "common/temp_folder.h"
#include "records/recfile/rec_file_fixture.h"
#include "records/recfile/rec_file_reader.h"

namespace {

int ReaderSeconds(const std::string& path) {
  CRecFileReader reader;
  return reader.Open(path.c_str()) ? static_cast<int>(reader.GetKeyFrameCount()) : 0;
}

int SummarySeconds(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -2;
  struct stat status {};
  ::fstat(fd, &status);
  const int seconds = RecFileSecondsFromSummary(fd, status);
  ::close(fd);
  return seconds;
}

// `frames` video frames `stepMs` apart at a nominal rate, with audio or not.
void Record(RecordFileWriter& writer, const std::string& path, int frames, double stepMs, uint32_t rate,
            recordfile::AudioKind audio) {
  recordfile::Media media;
  media.width = 352;
  media.height = 288;
  media.frameRate = rate;
  media.audio = audio;
  ASSERT_TRUE(writer.Open(path, media));
  const std::vector<uint8_t> key = H264Frame(true, 400, 1);
  const std::vector<uint8_t> other = H264Frame(false, 300, 2);
  const std::vector<uint8_t> sound(160, 0x55);
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint8_t>& frame = i % 25 == 0 ? key : other;
    ASSERT_TRUE(writer.WriteVideo(frame.data(), frame.size(), i % 25 == 0, i * stepMs));
    if (audio != recordfile::AudioKind::kNone) {
      ASSERT_TRUE(writer.WriteAudio(sound.data(), sound.size(), i * stepMs));
    }
  }
}

void SetModified(const std::string& path, std::time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(RecFileSeconds, TheRecordersSummaryGivesTheReadersCount) {
  TempFolder folder;
  struct Case {
    const char* name;
    int frames;
    double stepMs;
    uint32_t rate;
    recordfile::AudioKind audio;
  } cases[] = {
      {"video, 25 a second", 100, 40, 25, recordfile::AudioKind::kNone},
      {"video and sound, 30 a second", 95, 1000.0 / 30, 30, recordfile::AudioKind::kAlaw},
      {"a camera slower than it says: the measured rate", 60, 100, 25, recordfile::AudioKind::kAac},
      {"less than a second", 10, 40, 25, recordfile::AudioKind::kNone},
      {"one frame", 1, 40, 25, recordfile::AudioKind::kMulaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(std::string(c.name).substr(0, 5) + std::to_string(c.frames) + ".avi");
    RecordFileWriter writer;
    Record(writer, path, c.frames, c.stepMs, c.rate, c.audio);
    EXPECT_EQ(SummarySeconds(path), -1);  // still being written: no summary yet
    writer.Close();
    const int seconds = ReaderSeconds(path);
    EXPECT_GE(seconds, 1);
    EXPECT_EQ(SummarySeconds(path), seconds);
    // A byte more, or one less, and the summary no longer describes the file.
    std::ofstream(path, std::ios::app | std::ios::binary).put('x');
    EXPECT_EQ(SummarySeconds(path), -1);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) - 2)), 0);
    EXPECT_EQ(SummarySeconds(path), -1);
  }
  // A file of the layout from another program carries no summary.
  RecFileFixture foreign(2);
  for (int i = 0; i < 50; ++i) foreign.AddVideo(H264Frame(i % 25 == 0, 300, 3), i % 25 == 0);
  foreign.Write(folder.File("foreign.avi"));
  EXPECT_EQ(SummarySeconds(folder.File("foreign.avi")), -1);
  EXPECT_EQ(ReaderSeconds(folder.File("foreign.avi")), 2);
}

TEST(RecFileSeconds, FiguresOfUnchangedFilesAreKeptAndChangedOnesMeasuredAgain) {
  TempFolder folder;
  const fileapi::FolderHandle handle = fileapi::FolderHandle::Open(folder.Path());
  ASSERT_TRUE(handle.IsOpen());
  CRecFileSeconds seconds;
  auto measure = [&](const std::string& name) {
    struct stat status {};
    EXPECT_TRUE(handle.Stat(name, &status));
    return seconds.Seconds(handle, name, status, folder.Path() + name);
  };
  // A closed recording: kept at once.
  RecordFileWriter writer;
  Record(writer, folder.File("closed.avi"), 75, 40, 25, recordfile::AudioKind::kNone);
  writer.Close();
  EXPECT_EQ(measure("closed.avi"), 3);
  EXPECT_EQ(seconds.Count(), 1u);

  // Another program's file: kept once it has not changed for a while.
  auto writeForeign = [&](int frames, uint32_t rate) {
    RecFileFixture f(1);
    f.frameRate = rate;
    for (int i = 0; i < frames; ++i) f.AddVideo(H264Frame(i % 25 == 0, 300, 3), i % 25 == 0);
    f.Write(folder.File("foreign.avi"));
  };
  writeForeign(50, 25);
  EXPECT_EQ(measure("foreign.avi"), 2);
  EXPECT_EQ(seconds.Count(), 1u);  // just written: it may still change
  SetModified(folder.File("foreign.avi"), std::time(nullptr) - 3600);
  EXPECT_EQ(measure("foreign.avi"), 2);
  EXPECT_EQ(seconds.Count(), 2u);
  // Written again, longer, with an older time than before: measured again.
  writeForeign(125, 25);
  SetModified(folder.File("foreign.avi"), std::time(nullptr) - 7200);
  EXPECT_EQ(measure("foreign.avi"), 5);
  // Replaced by another file of the same length and time (another rate): measured again.
  std::filesystem::remove(folder.File("foreign.avi"));
  writeForeign(125, 5);
  SetModified(folder.File("foreign.avi"), std::time(nullptr) - 7200);
  EXPECT_EQ(measure("foreign.avi"), 25);
  seconds.Clear();
  EXPECT_EQ(seconds.Count(), 0u);
}

}  // namespace
