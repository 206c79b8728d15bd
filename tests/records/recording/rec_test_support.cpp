#include "rec_test_support.h"

#include <cstring>
#include <sstream>

#include "common/file_bytes.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"

// Precedence: freeOf wins over the map, and a missing map entry gives defaultFree. The path is
// logged before any branch, so queries that fail still appear in `queries`.
bool FakeRecEnvironment::FreeBytes(const std::string& path, uint64_t* bytes) {
  queries.push_back(path);
  if (freeOf) {
    *bytes = freeOf(path);
    return true;
  }
  auto it = freeBytes.find(path);
  if (it == freeBytes.end()) {
    *bytes = defaultFree;
    return true;
  }
  // An entry holding nullopt is the only way to make this query fail.
  if (!it->second) return false;
  *bytes = *it->second;
  return true;
}

bool FakeRecEnvironment::TotalBytes(const std::string&, uint64_t* bytes) {
  if (!totalBytes) return false;
  *bytes = *totalBytes;
  return true;
}

bool FakeRecEnvironment::SameDrive(const std::string& a, const std::string& b) {
  auto drive = [&](const std::string& path) {
    auto it = drives.find(path);
    // Without an entry, "D:\\a" and "D:\\b" share drive "D".
    return it != drives.end() ? it->second : path.substr(0, 1);
  };
  // An empty path is never on the same drive, even if `drives` maps it.
  return !a.empty() && !b.empty() && drive(a) == drive(b);
}

CRtspEvents* FakeRecStreams::Object(int n) {
  // The address is 0x1000 * n, so n = 3 gives 0x3000. n = 0 would give null, which every fake
  // query treats as no object.
  return reinterpret_cast<CRtspEvents*>(static_cast<uintptr_t>(0x1000 * n));
}

long FakeRecStreams::Open(CRtspEvents* e, const RecStreamOpen& open) {
  opens.push_back(open);
  const long id = openResult;
  // The id is advanced only on success. From the default of 11, Opens give 11, 12, and so on. A
  // value below 1 never advances, so every later Open fails too.
  if (id >= 1) {
    ++openResult;
    streams[e].media = mediaOnOpen;
  }
  return id;
}

void FakeRecStreams::SetStreamInfo(CRtspEvents* e, long id, long kind, long pre, BOOL) {
  FakeStream& s = streams[e];
  s.id = id;
  s.kind = kind;
  s.preSeconds = pre;
}

long FakeRecStreams::StartRecord(CRtspEvents* e, long id, long duration, long fileLength, const std::string& folder,
                                 long pre) {
  starts.push_back({e, id, duration, fileLength, folder, pre});
  // If startResult is 0, files get 1, 2, 3. A fixed failure (below 1) leaves the stream not
  // recording and does not consume a file id.
  const long result = startResult != 0 ? startResult : nextFileId_++;
  if (result >= 1) streams[e].recording = true;
  return result;
}

void FakeRecStreams::StopRecordFile(CRtspEvents* e) {
  ++streams[e].stopRecordFileCalls;
  streams[e].recording = false;
}

void FakeRecStreams::StopRecord(CRtspEvents* e) {
  ++streams[e].stopRecordCalls;
  streams[e].recording = false;
}

void FakeRecStreams::SetPreRecTime(CRtspEvents* e, long seconds, BOOL) {
  ++streams[e].setPreCalls;
  streams[e].preSeconds = seconds;
}

void FakeRecStreams::StopAllThread(CRtspEvents* e) {
  FakeStream& s = streams[e];
  ++s.stopAllCalls;
  // Returns id, kind and media to their defaults, but leaves `recording` and `renders` as they
  // were.
  s.id = 0;
  s.kind = -1;
  s.media = false;
}

void FakeRecStreams::CloseAllDecoder(CRtspEvents* e) {
  ++streams[e].closeDecoderCalls;
  streams[e].renders = false;
}

LogCapture::LogCapture() { OpenLogFile((folder_.Path() + "clientlog.txt").c_str()); }

LogCapture::~LogCapture() { CloseLogFile(); }

std::string LogCapture::Text() const {
  // The flush comes first so that lines still buffered by the logger reach the file before it is
  // read.
  FlushLog();
  return ReadFile(folder_.Path() + "clientlog.txt");
}

int LogCapture::Count(const std::string& piece) const {
  std::istringstream lines(Text());
  int count = 0;
  // Counts lines, not occurrences: a line containing the piece twice adds 1.
  for (std::string line; std::getline(lines, line);) count += line.find(piece) != std::string::npos;
  return count;
}

RecListsFixture::RecListsFixture() {
  CsLock lock(&g_csAppData);
  g_lstDevInfo.clear();
  g_lstRecSchemeInfo.clear();
}

RecListsFixture::~RecListsFixture() {
  CsLock lock(&g_csAppData);
  // The fixture owns the schemes that AddScheme allocated with new, so it deletes them before
  // clearing the list.
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) delete scheme;
  g_lstRecSchemeInfo.clear();
  g_lstDevInfo.clear();
}

DevInfo& RecListsFixture::AddCamera(const char* name, const char* id) {
  DevInfo dev;
  std::snprintf(dev.DevName, sizeof dev.DevName, "%s", name);
  std::snprintf(dev.DevId, sizeof dev.DevId, "%s", id);
  std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "192.168.1.10");
  dev.VideoPort = 554;
  dev.DevType = 1;
  dev.CurStoragePath = 1;
  // Each camera takes two consecutive object numbers (the first camera 1 and 2, the second 3 and
  // 4), so no two cameras share a stream pointer.
  const int n = static_cast<int>(g_lstDevInfo.size()) * 2 + 1;
  dev.pRtspEvent1 = FakeRecStreams::Object(n);
  dev.pRtspEvent2 = FakeRecStreams::Object(n + 1);
  g_lstDevInfo.push_back(dev);
  return g_lstDevInfo.back();
}

RecSchemeInfo& RecListsFixture::AddScheme(const char* name, int startType, std::vector<std::string> paths) {
  auto* scheme = new RecSchemeInfo;
  std::snprintf(scheme->SchemeName, sizeof scheme->SchemeName, "%s", name);
  char* fields[3] = {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3};
  // Paths beyond the third are ignored; fewer than three leave the remaining fields as
  // constructed.
  for (size_t i = 0; i < paths.size() && i < 3; ++i) std::snprintf(fields[i], 1024, "%s", paths[i].c_str());
  // The scheme is enabled, with 600 s files, 5 s of pre-recording and 30 s of detection recording.
  scheme->OnOff = 1;
  scheme->StartType = startType;
  scheme->RecStreamType = 1;
  scheme->RecFileTime = 600;
  scheme->PreRecTime = 5;
  scheme->DetRecTime = 30;
  g_lstRecSchemeInfo.push_back(scheme);
  return *scheme;
}

void RecListsFixture::AddSpan(RecSchemeInfo& scheme, int slot, int dayOfWeek, TimeOfDay start, TimeOfDay end) {
  RecTime span;
  span.TimeDuration = slot;
  span.DayOfWeek = dayOfWeek;
  span.StartTime = start;
  span.EndTime = end;
  scheme.lstRecTime.push_back(span);
}

void RecListsFixture::AddDevice(RecSchemeInfo& scheme, const DevInfo& dev) {
  DevInfo entry;
  // Only the name, id and type are copied, so the scheme's entry carries no stream objects.
  std::memcpy(entry.DevName, dev.DevName, sizeof entry.DevName);
  std::memcpy(entry.DevId, dev.DevId, sizeof entry.DevId);
  entry.DevType = dev.DevType;
  scheme.lstDev.push_back(entry);
}

TimeOfDay Hms(int hour, int minute, int second) { return TimeOfDay::FromHms(hour, minute, second); }
