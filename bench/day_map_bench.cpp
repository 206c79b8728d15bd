// The day map of one device and day, cold and warm, beside references in the
// same program run.
//   day_map_bench [folder] [day]   (day: "day48", "crowded" or "foreign" alone, cold only)
// Makes, once (kept in <folder>/vemo-day-map for later runs), with the
// recorder's own file writer:
//   camera-day  48 files of 30 minutes: 25 video frames and 25 G.711 packets a
//               second (small payloads; the index is as long as a real file's,
//               1.4 MB)
//   crowded     10,000 files of one second in one day folder
//   foreign     48 files of 30 minutes in the same layout written by another
//               program: no summary, so the reader reads each index
// and prints the median of 21 runs of each, with the client log on:
//   cold  the kept figures are dropped before every run: every file is opened
//         (the operating system's page cache is warm: the files were read before)
//   warm  the figures kept by the run before
// References: a bare loop that lists the folder and opens each file by its
// path, reads its first 244 bytes and closes it; and for the camera-day the
// record-file reader opening every file (its whole index), which is what the
// day map read of each file before.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "clipta/record_file_writer.h"
#include "core/logs/client_log.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "median_time.h"
#include "records/recfile/rec_file_fixture.h"
#include "records/recfile/rec_file_seconds.h"
#include "records/search/rec_day_map.h"

namespace {

constexpr int kRuns = 21;

std::string DayFolder(const std::string& storage, const char* device) {
  return storage + "/Record/" + device + "/Local/Schedule/2025/6/15/";
}

std::string Name(int second) {
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d-av1.avi", second / 3600, second / 60 % 60, second % 60);
  return name;
}

// A recording of `seconds` seconds by the recorder's writer.
bool Record(const std::string& path, int seconds) {
  recordfile::Media media;
  media.width = 1280;
  media.height = 720;
  media.frameRate = 25;
  media.audio = recordfile::AudioKind::kAlaw;
  RecordFileWriter writer;
  if (!writer.Open(path, media)) return false;
  const std::vector<uint8_t> key = H264Frame(true, 60, 1);
  const std::vector<uint8_t> other = H264Frame(false, 60, 2);
  const std::vector<uint8_t> sound(40, 0x55);
  for (int i = 0; i < seconds * 25; ++i) {
    const std::vector<uint8_t>& frame = i % 50 == 0 ? key : other;
    if (!writer.WriteVideo(frame.data(), frame.size(), i % 50 == 0, i * 40.0) ||
        !writer.WriteAudio(sound.data(), sound.size(), i * 40.0)) {
      return false;
    }
  }
  writer.Close();
  return true;
}

// The same 30 minutes in the layout, without the recorder's summary.
bool RecordForeign(const std::string& path) {
  RecFileFixture f(2);
  for (int i = 0; i < 1800 * 25; ++i) {
    f.AddVideo(H264Frame(i % 50 == 0, 60, 3), i % 50 == 0);
    f.AddAudio(std::vector<uint8_t>(40, 0x55));
  }
  f.Write(path);
  return true;
}

bool MakeDays(const std::string& root) {
  const std::string done = root + "/complete";
  if (std::filesystem::exists(done)) return true;
  std::printf("making the record files in %s ...\n", root.c_str());
  std::fflush(stdout);
  for (const char* device : {"day48", "crowded", "foreign"})
    std::filesystem::create_directories(DayFolder(root, device));
  for (int half = 0; half < 48; ++half) {
    if (!Record(DayFolder(root, "day48") + Name(half * 1800), 1800)) return false;
    if (!RecordForeign(DayFolder(root, "foreign") + Name(half * 1800))) return false;
  }
  for (int i = 0; i < 10000; ++i) {
    if (!Record(DayFolder(root, "crowded") + Name(i * 8), 1)) return false;
  }
  std::FILE* f = std::fopen(done.c_str(), "w");
  if (f) std::fclose(f);
  return true;
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  return files;
}

// only: a device's name ("crowded" ...) to time that day alone, cold (for a profiler).
int Bench(const std::string& root, const std::string& only) {
  if (!MakeDays(root)) {
    std::fprintf(stderr, "cannot write the record files in %s\n", root.c_str());
    return 1;
  }
  RecSchemeInfo scheme;
  CopyFixedText(scheme.StoragePath1, root.c_str());
  const char* devices[] = {"day48", "crowded", "foreign"};
  for (int i = 0; i < 3; ++i) {
    DevInfo dev;
    dev.DevType = 1;
    CopyFixedText(dev.DevName, devices[i]);
    std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "10.0.0.%d", i + 1);
    scheme.lstDev.push_back(dev);
  }
  std::list<RecSchemeInfo*> schemes{&scheme};

  for (int i = 0; i < 3; ++i) {
    if (!only.empty() && only != devices[i]) continue;
    const std::string folder = DayFolder(root, devices[i]);
    size_t files = 0;
    int minutes = 0;
    auto dayMap = [&] {
      RecDayInfo day;
      std::snprintf(day.szDevIp, sizeof day.szDevIp, "10.0.0.%d", i + 1);
      day.wYear = 2025;
      day.wMonth = 6;
      day.byDay = 15;
      ResetDayMap(day.szDayMap);
      CRecDayMapBuilder(schemes).SearchLocalRecByDate(&day, 0);
      files = day.lstFile.size();
      minutes = static_cast<int>(std::count(day.szDayMap, day.szDayMap + kDayMinutes, kDayMapSchedule));
    };
    const double cold = MedianMs(kRuns, [&] {
      CRecFileSeconds::Shared().Clear();
      dayMap();
    });
    if (!only.empty()) {
      std::printf("%s cold: %.2f ms\n", devices[i], cold);
      continue;
    }
    dayMap();
    const double warm = MedianMs(kRuns, dayMap);
    const double bare = MedianMs(kRuns, [&] {
      DIR* dir = ::opendir(folder.c_str());
      char head[244];
      while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        const int fd = ::open((folder + d->d_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::pread(fd, head, sizeof head, 0) < 0) std::perror("pread");
        ::close(fd);
      }
      ::closedir(dir);
    });
    std::printf("%s: %zu files, %d minutes recorded; medians of %d runs\n", devices[i], files, minutes, kRuns);
    std::printf("  day map, cold (no figures kept)          %8.2f ms\n", cold);
    std::printf("  day map, warm (figures of the run before) %8.2f ms\n", warm);
    std::printf("  reference: list, open, read 244 bytes   %8.2f ms\n", bare);
    if (i != 1) {
      const std::vector<std::string> paths = Files(folder);
      const double reader = MedianMs(kRuns, [&] {
        for (const std::string& path : paths) CRecDayMapBuilder::GetRecFileSeconds(path.c_str());
      });
      std::printf("  reference: the reader opening each file   %8.2f ms\n", reader);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  // With the client log on, as the program runs with file logging: its file in
  // a folder of this run, every line also a datagram to port 3000.
  const std::string log = folder + "/vemo-day-map-log-" + std::to_string(getpid());
  std::filesystem::create_directories(log);
  OpenLogFile((log + "/clientlog.txt").c_str());
  const int result = Bench(folder + "/vemo-day-map", argc > 2 ? argv[2] : "");
  CloseLogFile();
  std::filesystem::remove_all(log);
  return result;
}
