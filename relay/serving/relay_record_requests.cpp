/*
 * Serves a relay peer's recorded video: file replay and download, replay and day search by date,
 * and the follow-up controls of running sessions. Each handler takes what it needs from the
 * request record and gives the record back with Pelk_Delete, then either refuses with a response
 * or hands the work on. File sessions and by-date replays are threads made here, registered in
 * m_registry and started. Follow-up messages reach them through the registry with the session
 * word, and session-end messages remove them by registry id. The day search runs on m_searchWorker
 * over a snapshot of the record schemes and answers from its second callback.
 */
#include "relay/serving/relay_record_requests.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"
#include "records/playback/replay_commands.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_scheme_snapshot.h"
#include "relay/relay_messages.h"
#include "relay/serving/relay_live_video.h"
#include "relay/serving/served_file_path.h"
#include "relay/sessions/download_thread.h"
#include "relay/sessions/remote_session_registry.h"
#include "relay/sessions/replay_by_date_thread.h"
#include "relay/sessions/replay_thread.h"

namespace {

// Download and replay refusals use their own response calls; both echo the request's handle, key,
// stream, channel and path.
void Refuse(const RelayFileRequest& r, DWORD word, bool download) {
  if (download) {
    Pelk_RspDloadStart(PELK_STATUS_REFUSED, r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, 1, 0, 0, r.szPath);
  } else {
    Pelk_RspReplayStart(PELK_STATUS_REFUSED, r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, nullptr, nullptr,
                        r.szPath, 0);
  }
}

// The local device whose recordings a request names (any state): the key's
// address and the channel word, as live video finds its device.
const DevInfo* RecordedDevice(const char* key, DWORD channel) {
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(key, mac, ip);
  // The key's MAC part is not compared here, and kClose accepts devices in any state.
  return FindDeviceAtAddress(g_lstDevInfo, ip, channel, ServingLookup::kClose);
}

bool IsCalendarDay(int year, int month, int day) {
  // February always allows 29 days, so day 29 of month 2 passes in any year; years run from 1970
  // to 9999.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

}  // namespace

void CRelayRecordServing::OnReplayStart(RelayFileRequest* record, DWORD word) { StartFileSession(record, word, false); }

void CRelayRecordServing::OnDownloadRequest(RelayFileRequest* record, DWORD word) {
  StartFileSession(record, word, true);
}

void CRelayRecordServing::StartFileSession(RelayFileRequest* record, DWORD word, bool download) {
  if (!record) return;
  // The copy is taken before the record is given back, and everything after reads the copy.
  const RelayFileRequest request = *record;
  Pelk_Delete(record, PELK_DELETE_RECORD);
  const char* what = download ? "OnRelayDownloadRequest" : "OnRelayReplayStart";
  const std::string path = FixedText(request.szPath);
  std::string local;
  // Only a path that resolves to a record file under the record schemes is served; the resolved
  // local path is what gets opened.
  if (!ResolveServedRecordFile(path, g_lstRecSchemeInfo, &local)) {
    WriteLog(6, "CVistarelDlg::%s(): refused, %s is no record file of this client.", what, path.c_str());
    Refuse(request, word, download);
    return;
  }
  // The file is opened only to prove it opens and is closed at once.
  if (FILE* test = fileapi::OpenDataFile(local, fileapi::kAnyDataFileSize)) {
    std::fclose(test);
  } else {
    WriteLog(6, "CVistarelDlg::%s(): refused, %s does not open.", what, path.c_str());
    Refuse(request, word, download);
    return;
  }
  if (download) {
    auto* thread = new CDownloadThread(m_relay);
    thread->SetRequest(request);
    thread->SetLocalPath(local);
    thread->SetSessionId(word);
    // Registered before Start, so the registry holds the thread by the time it runs; OnSessionEnd
    // later removes it by id.
    m_registry.AddDownloadThread(thread);
    thread->Start();
  } else {
    auto* thread = new CReplayThread(m_relay);
    thread->SetRequest(request);
    thread->SetLocalPath(local);
    thread->SetSessionId(word);
    m_registry.AddReplayThread(thread);
    thread->Start();
  }
}

void CRelayRecordServing::OnReplayStartByDate(ReplayByDateRequest* record, DWORD word) {
  if (!record) return;
  // Year and month are masked to 16 bits and the day to 8, as in the day search.
  WriteLog(6, "CVistarelDlg::OnRelayReplayStartByDate(): key=%s, channel=%u, %u-%u-%u from second %u",
           FixedText(record->szDevKey).c_str(), record->dwChannel, record->dwYear & 0xFFFF, record->dwMonth & 0xFFFF,
           record->dwDay & 0xFF, record->dwStartSecond);
  auto* thread = new CReplayByDateThread(m_relay);
  thread->SetRequest(*record);
  // A request that names none of the devices at its address plays nothing
  // (the thread ends at once and says so).
  const DevInfo* device = RecordedDevice(record->szDevKey, record->dwChannel);
  // With no named device a default DevInfo is passed.
  thread->SetDevice(device ? *device : DevInfo());
  thread->SetSessionId(word);
  // The record is given back only after the thread got the request and the key was read.
  Pelk_Delete(record, PELK_DELETE_RECORD);
  m_registry.AddByDateThread(thread);
  thread->Start();
}

void CRelayRecordServing::OnReplaySearchByDate(SearchByDateRequest* record, DWORD word) {
  if (!record) return;
  const int year = static_cast<int>(record->dwYear & 0xFFFF);
  const int month = static_cast<int>(record->dwMonth & 0xFFFF);
  const int day = static_cast<int>(record->dwDay & 0xFF);
  if (!IsCalendarDay(year, month, day)) {
    WriteLog(6, "CVistarelDlg::OnRelayReplaySearchByDate(): refused, %d-%d-%d is no day.", year, month, day);
    // An invalid day is refused with the record itself, which is given back only after the
    // response.
    Pelk_RspReplaySearchByDate(PELK_STATUS_REFUSED, record->dwHandle, word, record, record->dwChannel, nullptr, 0);
    Pelk_Delete(record, PELK_DELETE_RECORD);
    return;
  }
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(record->szDevKey, mac, ip);
  auto dayInfo = std::make_shared<RecDayInfo>();
  CopyFixedText(dayInfo->szDevIp, ip);
  dayInfo->wYear = static_cast<WORD>(year);
  dayInfo->wMonth = static_cast<WORD>(month);
  dayInfo->byDay = static_cast<BYTE>(day);
  ResetDayMap(dayInfo->szDayMap);
  // The day of the device the request names; a request that names none of
  // the devices at that address finds nothing.
  std::optional<DevInfo> device;
  // The device is copied into the optional, so the worker reads its own copy and not an element of
  // g_lstDevInfo.
  if (const DevInfo* named = RecordedDevice(record->szDevKey, record->dwChannel)) device = *named;
  const SearchByDateRequest request = *record;
  Pelk_Delete(record, PELK_DELETE_RECORD);
  // The schemes are snapshotted here and shared with the worker by pointer.
  auto schemes = std::make_shared<const RecSchemeSnapshot>(g_lstRecSchemeInfo);
  m_searchWorker.Post<bool>(
      [schemes, device, dayInfo] {
        // With no device the map stays as it was reset above.
        if (device) CRecDayMapBuilder(schemes->List()).SearchLocalRecByDevice(dayInfo.get(), *device);
        return true;
      },
      [request, word, dayInfo, date = replaycmd::DayDate(year, month, day)](bool&) {
        // Answers with the copied request and the day's date, whether or not a device was found.
        Pelk_RspReplaySearchByDate(PELK_STATUS_ANSWER, request.dwHandle, word, &request, request.dwChannel,
                                   dayInfo->szDayMap, date);
      });
}

void CRelayRecordServing::OnReplayFollowUp(UINT msg, RelayReplayControl* record, DWORD word) {
  if (!record) return;
  const std::string path = FixedText(record->szPath);
  switch (msg) {
    // Replay follow-ups find their thread by path and the session word.
    case WM_RELAY_REPLAY_SEEK: m_registry.ControlReplay(path.c_str(), record->dwValue, word); break;
    case WM_RELAY_REPLAY_INDEX: m_registry.SeekReplayIndex(path.c_str(), record->dwValue, word); break;
    case WM_RELAY_REPLAY_SPEED: m_registry.SetReplaySpeed(path.c_str(), record->dwValue, word); break;
    default: break;
  }
  Pelk_Delete(record, PELK_DELETE_RECORD);
}

void CRelayRecordServing::OnByDateFollowUp(UINT msg, RelayByDateControl* record, DWORD word) {
  if (!record) return;
  const std::string key = FixedText(record->szDevKey);
  switch (msg) {
    case WM_RELAY_REPLAY_SEEK_BY_DATE:
      // By-date follow-ups find their thread by key, channel and the session word.
      m_registry.ControlByDate(key.c_str(), record->dwChannel, record->dwValue, word);
      break;
    case WM_RELAY_REPLAY_CONTROL_BY_DATE:
      m_registry.SetByDateJump(key.c_str(), record->dwChannel, record->dwValue, word);
      break;
    case WM_RELAY_REPLAY_SPEED_BY_DATE:
      m_registry.SetByDateSpeed(key.c_str(), record->dwChannel, record->dwValue, word);
      break;
    default: break;
  }
  // An unknown message does nothing, but the record is still given back.
  Pelk_Delete(record, PELK_DELETE_RECORD);
}

void CRelayRecordServing::OnDownloadStop(RelayReplayControl* record, DWORD word) {
  if (!record) return;
  m_registry.StopDownload(FixedText(record->szPath).c_str(), word);
  Pelk_Delete(record, PELK_DELETE_RECORD);
}

void CRelayRecordServing::OnSessionEnd(UINT msg, DWORD registryId) {
  switch (msg) {
    case WM_SESSION_REPLAY_END: m_registry.RemoveReplayThread(registryId); break;
    case WM_SESSION_DOWNLOAD_END: m_registry.RemoveDownloadThread(registryId); break;
    case WM_SESSION_REPLAY_BY_DATE_END: m_registry.RemoveByDateThread(registryId); break;
    default: break;
  }
}
