// Times the load and save of a "DevInfo.xml" with 1000 devices and of a
// "RecInfo.xml" with 64 schemes, in a temporary program folder.
//   config_store_bench [rounds=5]
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "platform/files/paths.h"

namespace {

// Runs fn once and returns its wall time in milliseconds on the steady clock.
template <class Fn>
double Millis(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Replaces the global device list with 1000 devices. snprintf truncates to each fixed field's
// size. The address splits i over two octets: i = 737 gives 192.168.2.237.
void FillDevices() {
  g_lstDevInfo.clear();
  for (int i = 0; i < 1000; ++i) {
    DevInfo d;
    std::snprintf(d.DevSN, sizeof d.DevSN, "SN%06d", i);
    std::snprintf(d.DevId, sizeof d.DevId, "\xC9\xE8\xB1\xB8-%d", i);  // GBK text
    std::snprintf(d.DevName, sizeof d.DevName, "\xC9\xE3\xCF\xF1\xBB\xFA %d", i);
    std::snprintf(d.IPAddr, sizeof d.IPAddr, "192.168.%d.%d", i / 250, i % 250);
    std::strcpy(d.ProtocolType, "RTSP");
    d.DevType = 1;
    d.VideoPort = 554;
    // Every alarm link gets a path, so the saved file carries every link's text.
    for (AlarmLinkInfo& link : d.AlarmLink) std::strcpy(link.VoiceFilePath, "C:\\alarm.wav");
    g_lstDevInfo.push_back(d);
  }
}

// Deletes the schemes the list owns before clearing it. Device n goes to scheme n % 64, so 1000 =
// 64 * 15 + 40 devices give schemes 0 to 39 sixteen each and the rest fifteen. Each scheme gets
// seven days of 08:00 to 18:00.
void FillSchemes() {
  for (RecSchemeInfo* s : g_lstRecSchemeInfo) delete s;
  g_lstRecSchemeInfo.clear();
  for (int i = 0; i < 64; ++i) {
    auto* s = new RecSchemeInfo;
    std::snprintf(s->SchemeName, sizeof s->SchemeName, "scheme %d", i);
    std::strcpy(s->StoragePath1, "D:\\Record\\");
    int n = 0;
    for (const DevInfo& d : g_lstDevInfo) {
      if (n++ % 64 == i) s->lstDev.push_back(d);
    }
    for (int day = 1; day <= 7; ++day) {
      s->lstRecTime.push_back(RecTime{day, day, TimeOfDay::FromHms(8, 0, 0), TimeOfDay::FromHms(18, 0, 0)});
    }
    g_lstRecSchemeInfo.push_back(s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vemo-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Config");
  // Set before any load or save, so every file goes to the temporary folder.
  paths::SetProgramFolder(folder.string());
  LoadDevInfo();  // the default files
  LoadRecInfo();
  // Filled after the loads, so the filled lists replace whatever the loads put in.
  FillDevices();
  FillSchemes();

  double saveDev = 0, loadDev = 0, saveRec = 0, loadRec = 0;
  std::vector<double> devRounds;
  for (int r = 0; r < rounds; ++r) {
    const double save = Millis(SaveDevInfo);
    const double load = Millis([] { return LoadDevInfo(); });
    saveDev += save;
    loadDev += load;
    devRounds.push_back(save + load);
    saveRec += Millis(SaveRecInfo);
    // Frees and empties the scheme list before each timed load, so every load fills an empty list.
    for (RecSchemeInfo* s : g_lstRecSchemeInfo) delete s;
    g_lstRecSchemeInfo.clear();
    loadRec += Millis(LoadRecInfo);
  }
  // Sorted so that index size / 2 is the median: with 5 rounds, the third.
  std::sort(devRounds.begin(), devRounds.end());
  // The file size is read after the last round's save.
  std::printf("DevInfo.xml, %zu devices, %lld bytes: save %.1f ms, load %.1f ms (means of %d rounds)\n",
              g_lstDevInfo.size(),
              static_cast<long long>(std::filesystem::file_size(folder / "Config" / "DevInfo.xml")), saveDev / rounds,
              loadDev / rounds, rounds);
  std::printf("DevInfo.xml load + save: median %.1f ms, %.1f to %.1f ms\n", devRounds[devRounds.size() / 2],
              devRounds.front(), devRounds.back());
  std::printf("RecInfo.xml, %zu schemes, %lld bytes: save %.1f ms, load %.1f ms\n", g_lstRecSchemeInfo.size(),
              static_cast<long long>(std::filesystem::file_size(folder / "Config" / "RecInfo.xml")), saveRec / rounds,
              loadRec / rounds);
  std::filesystem::remove_all(folder);
  return 0;
}
