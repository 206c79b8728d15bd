#include "records/search/rec_day_map.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/stores/rec_scheme.h"
#include "platform/files/paths.h"
#include "records/recfile/rec_file_reader.h"
#include "records/recfile/rec_file_seconds.h"
#include "records/recording/rec_environment.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_folder_tree.h"

namespace {

// A camera's entry serves every channel of the record; another device's entry
// serves the channel its name ends in.
bool ServesRecord(const DevInfo& dev, const RecDayInfo& day, int channel) {
  if (std::strcmp(dev.IPAddr, day.szDevIp) != 0) return false;
  if (dev.DevType == 1) return true;
  const size_t length = strnlen(dev.DevName, sizeof dev.DevName);
  const char last = length > 0 ? dev.DevName[length - 1] : '\0';
  const int nameChannel = last >= '0' && last <= '9' ? last - '0' : 0;
  return nameChannel == channel;
}

// The file name of a listed file (the part of its path after the last separator).
std::string_view NameOf(const RecDayFile& file) {
  const std::string_view path = file.strFilePath;
  const size_t cut = paths::LastSeparator(path);
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A file found in a folder, with its name for sorting.
struct FoundFile {
  std::string name;
  RecDayFile file;
};

constexpr int kNoSecond = -2;

// The last second of the day whose files a folder holding recordings up to
// `until` lists: -1 for all of them (the day ended before), kNoSecond for none.
int LastSecondOfDay(int64_t until, int year, int month, int day) {
  if (until == kRecFolderNow) return -1;
  const RecNow at = RecNowAt(static_cast<time_t>(until));
  const std::tuple<int, int, int> date{year, month, day};
  const std::tuple<int, int, int> last{at.year, at.month, at.day};
  if (date < last) return -1;
  if (date > last) return kNoSecond;
  return at.hour * 3600 + at.minute * 60 + at.second;
}

// The first second of the day whose files a folder holding recordings from
// `from` on lists: 0 for all of them (the day began after), kNoSecond for none.
int FirstSecondOfDay(int64_t from, int year, int month, int day) {
  if (from == kRecFolderFirst) return 0;
  const RecNow at = RecNowAt(static_cast<time_t>(from));
  const std::tuple<int, int, int> date{year, month, day};
  const std::tuple<int, int, int> first{at.year, at.month, at.day};
  if (date > first) return 0;
  if (date < first) return kNoSecond;
  return at.hour * 3600 + at.minute * 60 + at.second;
}

}  // namespace

void ResetDayMap(char (&szDayMap)[kDayMinutes + 1]) {
  std::memset(szDayMap, kDayMapNone, kDayMinutes);
  szDayMap[kDayMinutes] = '\0';
}

bool DayMapHasRecords(const char* szDayMap) {
  if (!szDayMap) return false;
  for (int i = 0; i < kDayMinutes; ++i) {
    if (szDayMap[i] == kDayMapSchedule || szDayMap[i] == kDayMapAlarm) return true;
  }
  return false;
}

CRecDayMapBuilder::CRecDayMapBuilder() : m_lstScheme(g_lstRecSchemeInfo) {}

CRecDayMapBuilder::CRecDayMapBuilder(const std::list<RecSchemeInfo*>& schemes) : m_lstScheme(schemes) {}

int CRecDayMapBuilder::SearchLocalRecByDate(RecDayInfo* pDay, int nChannel) {
  if (!pDay) return 1;
  FillFromSchemes(pDay, [&](const DevInfo& dev) { return ServesRecord(dev, *pDay, nChannel); });
  return 1;
}

int CRecDayMapBuilder::SearchLocalRecByDevice(RecDayInfo* pDay, const DevInfo& dev) {
  if (!pDay) return 1;
  FillFromSchemes(pDay, [&](const DevInfo& entry) { return RecEntryServesDevice(entry, dev); });
  return 1;
}

void CRecDayMapBuilder::FillFromSchemes(RecDayInfo* pDay, const std::function<bool(const DevInfo&)>& serves) {
  static const struct {
    const char* kind;
    char letter;
  } kKinds[] = {{kRecKindSchedule, kDayMapSchedule}, {kRecKindIo, kDayMapAlarm}, {kRecKindMotion, kDayMapAlarm}};
  for (const RecSchemeInfo* scheme : m_lstScheme) {
    if (!scheme) continue;
    for (const DevInfo& dev : scheme->lstDev) {
      if (!serves(dev)) continue;
      for (const RecDeviceFolder& device : RecDeviceFolders(dev)) {
        const int lastSecond = LastSecondOfDay(device.until, pDay->wYear, pDay->wMonth, pDay->byDay);
        const int firstSecond = FirstSecondOfDay(device.from, pDay->wYear, pDay->wMonth, pDay->byDay);
        if (lastSecond == kNoSecond || firstSecond == kNoSecond) continue;  // the day lies outside the device's time
        RecDayFolder folder;
        folder.deviceFolder = device.name;
        folder.year = pDay->wYear;
        folder.month = pDay->wMonth;
        folder.day = pDay->byDay;
        for (const char* storage : {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3}) {
          if (storage[0] == '\0') continue;
          folder.storagePath = storage;
          for (const auto& kind : kKinds) {
            folder.kind = kind.kind;
            FillDayMapFromFolder(folder, pDay, kind.letter, lastSecond, firstSecond);
          }
        }
      }
      break;  // the first entry of a scheme that serves the record
    }
  }
}

void CRecDayMapBuilder::FillDayMapFromFolder(const RecDayFolder& folder, RecDayInfo* pDay, char letter, int lastSecond,
                                             int firstSecond) {
  if (!pDay) return;
  const fileapi::FolderHandle handle = folder.Open();
  if (!handle.IsOpen()) return;
  const std::string path = folder.Path();
  std::vector<FoundFile> found;
  handle.List([&](const fileapi::FolderHandle::Entry& entry) {
    const std::string& name = entry.name;
    if (entry.kind != fileapi::FolderHandle::Kind::kFile || name.size() < 6 || !IsRecFileName(name)) return;
    const int hour = RecNameNumber(name, 0);
    const int minute = RecNameNumber(name, 2);
    const int start = hour * 60 + minute;
    if (start >= kDayMinutes) return;
    const int startSecond = hour * 3600 + minute * 60 + RecNameNumber(name, 4);
    if ((lastSecond >= 0 && startSecond > lastSecond) || startSecond < firstSecond) return;
    struct stat status {};
    if (!handle.Stat(entry.nativeName, &status) || !S_ISREG(status.st_mode)) return;

    FoundFile each{name, RecDayFile{path + name, 0, hour * 3600 + minute * 60 + RecNameNumber(name, 4)}};
    each.file.nSeconds = CRecFileSeconds::Shared().Seconds(handle, entry.nativeName, status, each.file.strFilePath);
    const int seconds = each.file.nSeconds;
    int minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
    if (start + minutes >= kDayMinutes) minutes = kDayMinutes - start;
    if (minutes > 0) std::memset(pDay->szDayMap + start, letter, static_cast<size_t>(minutes));
    found.push_back(std::move(each));
  });
  if (found.empty()) return;

  // Two schemes that record the device into one storage path find the same
  // file twice: it is listed once, or a day would play it twice.
  std::unordered_set<std::string_view> listed;
  for (const RecDayFile& file : pDay->lstFile) listed.insert(file.strFilePath);
  // Sorted by name, then merged in: a file goes in front of the first listed
  // file whose name compares greater, after those of equal names.
  std::stable_sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  std::list<RecDayFile> sorted;
  for (FoundFile& each : found) {
    if (!listed.count(each.file.strFilePath)) sorted.push_back(std::move(each.file));
  }
  pDay->lstFile.merge(sorted, [](const RecDayFile& a, const RecDayFile& b) { return NameOf(a) < NameOf(b); });
}

int CRecDayMapBuilder::GetRecFileSeconds(const char* pszFilePath) {
  CRecFileReader reader;
  if (!reader.Open(pszFilePath)) return 0;
  const int seconds = static_cast<int>(reader.GetKeyFrameCount());
  reader.Close();
  return seconds;
}
