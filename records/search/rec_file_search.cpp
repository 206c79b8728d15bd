/*
 * Finds this client's own record files for one device and time range. The walk stops at the first
 * scheme that has an entry matching the device. For each of that entry's folder names, within the
 * time it was in use, it goes date by date over storage paths and kinds. ListDayFolder keeps a
 * file when its start second, name marks and size pass the filter. It stores a time key for each
 * kept item in m_itemMoments. SearchFirstScheme clears those keys and then reorders the new items
 * by them, so each search sees only its own keys.
 */
#include "records/search/rec_file_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>

#include "core/logs/client_log.h"
#include "core/stores/rec_scheme.h"
#include "platform/files/folder_handle.h"
#include "records/recording/rec_environment.h"
#include "records/search/rec_folder_tree.h"

namespace {

bool Later(const RecSearchTime& a, const RecSearchTime& b) {
  // Compares date first, then the second of the day.
  return std::make_tuple(a.nYear, a.nMonth, a.nDay, a.SecondOfDay()) >
         std::make_tuple(b.nYear, b.nMonth, b.nDay, b.SecondOfDay());
}

bool PassesNameFilters(const std::string& name, const RecFileFilter& filter) {
  // Media 0 rejects names holding "-av" and media 1 rejects "-vv". Stream 1 or 2 requires the
  // matching ending. Any other value skips that check.
  if (filter.nMediaType == 0 && name.find("-av") != std::string::npos) return false;
  if (filter.nMediaType == 1 && name.find("-vv") != std::string::npos) return false;
  if (filter.nStream == 1 && !name.ends_with("1.avi")) return false;
  if (filter.nStream == 2 && !name.ends_with("2.avi")) return false;
  return true;
}

}  // namespace

bool RecEntryServesDevice(const DevInfo& entry, const DevInfo& selected) {
  // A non-NVR entry matches on DevName alone; an NVR entry needs the same address and the same
  // channel.
  if (entry.DevType != kDevTypeNvr) return std::strcmp(entry.DevName, selected.DevName) == 0;
  return std::strcmp(entry.IPAddr, selected.IPAddr) == 0 && entry.CurNVRChannel == selected.CurNVRChannel;
}

int64_t ParseRecSizeText(const std::string& text) {
  // Text that is not a number gives 0, and "-1" gives -1, which the size checks read as no bound.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int64_t>(value);
}

const char* RecKindOfType(int recType) {
  switch (recType) {
    // Any other type gives nullptr, which SearchDeviceFolders takes as all three kinds.
    case 1: return kRecKindSchedule;
    case 2: return kRecKindIo;
    case 3: return kRecKindMotion;
    default: return nullptr;
  }
}

RecFileFilter RecFileFilterOf(const RecFileQuery& query) {
  RecFileFilter filter;
  filter.start = query.start;
  filter.end = query.end;
  filter.nMinSize = ParseRecSizeText(query.strMinSize);
  filter.nMaxSize = ParseRecSizeText(query.strMaxSize);
  filter.nMediaType = query.nMediaType;
  filter.nStream = query.nStream;
  return filter;
}

std::optional<RecFileFilter> RecFilterWithin(const RecFileFilter& filter, int64_t from, int64_t until) {
  const auto searchTime = [](int64_t moment) {
    const RecNow at = RecNowAt(static_cast<time_t>(moment));
    return RecSearchTime{at.year, at.month, at.day, at.hour, at.minute, at.second};
  };
  RecFileFilter limited = filter;
  // Narrows the range to the folder's span. A filter from day 5 to day 10 with a folder starting
  // on day 7 keeps day 7 to day 10. When the two spans do not overlap, the result is nullopt.
  if (from != kRecFolderFirst) {
    const RecSearchTime start = searchTime(from);
    if (Later(start, filter.end)) return std::nullopt;
    if (Later(start, filter.start)) limited.start = start;
  }
  if (until != kRecFolderNow) {
    const RecSearchTime end = searchTime(until);
    if (Later(filter.start, end)) return std::nullopt;
    if (Later(filter.end, end)) limited.end = end;
  }
  if (Later(limited.start, limited.end)) return std::nullopt;
  return limited;
}

void ForEachRecSearchDate(const RecSearchTime& start, const RecSearchTime& end,
                          const std::function<void(int, int, int, bool)>& fn) {
  for (int year = start.nYear; year <= end.nYear; ++year) {
    const int firstMonth = year == start.nYear ? start.nMonth : 1;
    const int lastMonth = year == end.nYear ? end.nMonth : 12;
    for (int month = firstMonth; month <= lastMonth; ++month) {
      const int firstDay = year == start.nYear && month == start.nMonth ? start.nDay : 1;
      // Every month runs to day 31, so dates that do not exist are passed too.
      const int lastDay = year == end.nYear && month == end.nMonth ? end.nDay : 31;
      for (int day = firstDay; day <= lastDay; ++day) {
        // The flag marks the first and last dates, the only ones where start seconds are checked.
        fn(year, month, day, start.SameDate(year, month, day) || end.SameDate(year, month, day));
      }
    }
  }
}

CRecFileSearch::CRecFileSearch() : m_lstScheme(g_lstRecSchemeInfo) {}

CRecFileSearch::CRecFileSearch(const std::list<RecSchemeInfo*>& schemes) : m_lstScheme(schemes) {}

int CRecFileSearch::SearchLocalRecFile(const DevInfo& dev, const RecFileQuery& query, std::vector<RecFileItem>& items,
                                       int* pnMsgId) {
  if (Later(query.start, query.end)) {
    // pnMsgId may be null; the message id is then dropped.
    if (pnMsgId) *pnMsgId = kMsgWrongTimeRange;
    return -1;
  }
  items.clear();
  // Source 0 reads kRecSourceLocal folders; any other value reads "Remote" folders.
  const char* source = query.nSource == 0 ? kRecSourceLocal : "Remote";
  const auto matches = [&dev](const DevInfo& entry) { return RecEntryServesDevice(entry, dev); };
  if (!SearchFirstScheme(matches, source, RecKindOfType(query.nRecType), RecFileFilterOf(query), items)) {
    if (pnMsgId) *pnMsgId = kMsgNoRecordScheme;
    return -1;
  }
  return 0;
}

bool CRecFileSearch::SearchFirstScheme(const std::function<bool(const DevInfo&)>& matches, const char* source,
                                       const char* kind, const RecFileFilter& filter, std::vector<RecFileItem>& items) {
  // Items already in the vector stay in place; only those this search appends are reordered.
  const size_t first = items.size();
  m_itemMoments.clear();
  const bool found = WalkFirstScheme(matches, source, kind, filter, items);
  // In the order of their times (the walk goes folder by folder: kinds,
  // storage paths and former names one after another), equal times as found.
  if (m_itemMoments.size() == items.size() - first) {
    std::vector<size_t> order(m_itemMoments.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_itemMoments[a] < m_itemMoments[b]; });
    std::vector<RecFileItem> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(std::move(items[first + i]));
    // E.g. keys {30, 10, 20} give order {1, 2, 0}, and the items are written back from index first
    // in that order.
    std::move(sorted.begin(), sorted.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
  }
  return found;
}

bool CRecFileSearch::WalkFirstScheme(const std::function<bool(const DevInfo&)>& matches, const char* source,
                                     const char* kind, const RecFileFilter& filter, std::vector<RecFileItem>& items) {
  for (const RecSchemeInfo* scheme : m_lstScheme) {
    if (!scheme) continue;
    bool matched = false;
    for (const DevInfo& entry : scheme->lstDev) {
      if (!matches(entry)) continue;
      matched = true;
      for (const RecDeviceFolder& folder : RecDeviceFolders(entry)) {
        if (const std::optional<RecFileFilter> within = RecFilterWithin(filter, folder.from, folder.until))
          SearchDeviceFolders(*scheme, folder.name, source, kind, *within, items);
      }
      // An entry of DevType 0 lets later entries of the same scheme be searched too; any other
      // type stops after the first match.
      if (entry.DevType != 0) break;
    }
    // A matching scheme ends the walk even when it yields no files; false means no scheme matched
    // at all.
    if (matched) return true;
  }
  return false;
}

void CRecFileSearch::SearchDeviceFolders(const RecSchemeInfo& scheme, const std::string& deviceFolder,
                                         const char* source, const char* kind, const RecFileFilter& filter,
                                         std::vector<RecFileItem>& items) {
  static const char* const kAllKinds[] = {kRecKindSchedule, kRecKindIo, kRecKindMotion};
  if (!IsRecFolderLevel(deviceFolder)) return;  // a name that names no folder of the tree
  // The folders in the order of the walk: for each date, each storage path,
  // each kind. Each keeps the levels above its days open.
  std::vector<RecDayFolder> folders;
  std::vector<RecDayFolderWalk> walks;
  const std::vector<const char*> kinds =
      kind ? std::vector<const char*>{kind} : std::vector<const char*>(std::begin(kAllKinds), std::end(kAllKinds));
  for (const char* storage : {scheme.StoragePath1, scheme.StoragePath2, scheme.StoragePath3}) {
    if (storage[0] == '\0') continue;
    for (const char* each : kinds) {
      RecDayFolder folder;
      folder.storagePath = storage;
      folder.deviceFolder = deviceFolder;
      folder.source = source;
      folder.kind = each;
      folders.push_back(folder);
      walks.emplace_back(folder);
    }
  }
  // Dates are the outer loop, so one date's files come from several folders before the next
  // date's; that is why SearchFirstScheme sorts.
  ForEachRecSearchDate(filter.start, filter.end, [&](int year, int month, int day, bool boundary) {
    for (size_t i = 0; i < folders.size(); ++i) {
      RecDayFolder& folder = folders[i];
      folder.year = year;
      folder.month = month;
      folder.day = day;
      ListDayFolder(walks[i].Day(year, month, day), folder, boundary, filter, items);
    }
  });
}

void CRecFileSearch::FindRecFile(const RecDayFolder& folder, bool bBoundary, const RecFileFilter& filter,
                                 std::vector<RecFileItem>& items) {
  ListDayFolder(folder.Open(), folder, bBoundary, filter, items);
}

void CRecFileSearch::ListDayFolder(const fileapi::FolderHandle& handle, const RecDayFolder& folder, bool bBoundary,
                                   const RecFileFilter& filter, std::vector<RecFileItem>& items) {
  // Both flags can hold at once when the range starts and ends on one date.
  const bool startDate = bBoundary && filter.start.SameDate(folder.year, folder.month, folder.day);
  const bool endDate = bBoundary && filter.end.SameDate(folder.year, folder.month, folder.day);
  if (!handle.IsOpen()) return;
  const std::string path = folder.Path();
  handle.List([&](const fileapi::FolderHandle::Entry& entry) {
    const std::string& name = entry.name;
    if (entry.kind != fileapi::FolderHandle::Kind::kFile || !IsRecFileName(name)) return;
    // Off the boundary dates a file's start second is not read.
    if (startDate || endDate) {
      const int start = RecNameStartSecond(name);
      if (startDate && start < filter.start.SecondOfDay()) return;
      if (endDate && start > filter.end.SecondOfDay()) return;
    }
    if (!PassesNameFilters(name, filter)) return;
    struct stat status {};
    if (!handle.Stat(entry.nativeName, &status) || !S_ISREG(status.st_mode)) return;  // gone, or not a file
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    // -1 means no bound on that side.
    if (filter.nMinSize != -1 && size < static_cast<uint64_t>(filter.nMinSize)) return;
    if (filter.nMaxSize != -1 && size > static_cast<uint64_t>(filter.nMaxSize)) return;
    RecFileItem item;
    item.strFilePath = path + name;
    item.strFileSize = std::to_string(size);
    WriteLog(6, "FindRecFile: %s, nDay=%d", item.strFilePath.c_str(), folder.day);
    items.push_back(std::move(item));
    // The key is a day count times 86400 plus the start second. Months stay below 13 and days
    // below 32, so a later date always gives a larger key.
    m_itemMoments.push_back(((static_cast<int64_t>(folder.year) * 13 + folder.month) * 32 + folder.day) * 86400 +
                            RecNameStartSecond(name));
  });
}
