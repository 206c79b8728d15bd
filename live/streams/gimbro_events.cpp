/*
 * Receives the device-messaging control's callbacks and turns each into a message posted to the
 * window that handles it (main window, maintenance page, record search page, PTZ panel, web
 * configuration page) or into a call of a handler set by SetTalkHandlers or SetReplayHandlers.
 * Texts go through PostText; answers that need several fields go as a new MaintResponse or
 * GimbroAlarmRecord through PostObject. MaintResponse counts its live objects in an atomic counter
 * read by LiveCount. The recorder's events at the end pass disk failures and recoveries to
 * recordwrite.
 */
#include "live/streams/gimbro_events.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "live/live_messages.h"
#include "live/streams/record_write_state.h"
#include "platform/windows/post_message.h"
#include "platform/windows/window_registry.h"

namespace {

std::atomic<int> g_liveMaintResponses{0};

constexpr LONG kStatusUpload = 15;
constexpr LONG kStatusDownload = 17;
constexpr LONG kStatusChannels = 26;
constexpr LONG kStatusStateReport = 27;

constexpr LONG kAuxIpcRecordFiles = 1021;
constexpr LONG kAuxNvrRecordDays = 3001;
constexpr LONG kAuxSystemVersion = 1012;
constexpr LONG kAuxMaintInfo = 1014;
constexpr LONG kAuxConfigRestore = 1002;
constexpr LONG kAuxReboot = 1009;  // the result of a firmware upgrade
constexpr LONG kAuxSystemReboot = 1007;
constexpr LONG kAuxStorageFormat = 1017;
constexpr LONG kAuxStorageUnmount = 1018;
constexpr LONG kAuxDecoderPlayList = 5001;    // a play list for a decoder of the TV wall
constexpr LONG kAuxDecoderStopPatrol = 5002;  // the end of a decoder's patrol

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// The transfer a download failure names (its text, a decimal number); 0 for a
// failure that names none.
LPARAM TransferOf(const char* text) {
  // Example: "42" gives 42; "", "-3", "4x" and "0" give 0, and so does a number above INT32_MAX.
  if (!text || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const long transfer = std::strtol(text, &end, 10);
  return *end == '\0' && transfer > 0 && transfer <= INT32_MAX ? static_cast<LPARAM>(transfer) : 0;
}

// The name of the first device record with this id; empty for none.
std::string DevNameOf(LONG gimbroId) {
  // The device list is shared, so it is read under g_csAppData; the name is copied out before the
  // lock is released.
  CsLock lock(&g_csAppData);
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.GimbroId == gimbroId) return dev.DevName;
  }
  return {};
}

}  // namespace

// Each construction and destruction moves the count, so LiveCount tells how many responses exist
// at that moment.
MaintResponse::MaintResponse(LONG id, LONG word, std::string body)
    : gimbroId(id), response(word), text(std::move(body)) {
  ++g_liveMaintResponses;
}
MaintResponse::~MaintResponse() { --g_liveMaintResponses; }
int MaintResponse::LiveCount() { return g_liveMaintResponses.load(); }

void CGimbroEvents::SetTalkHandlers(TalkMediaHandler media, TalkParamHandler param) {
  m_onTalkMedia = std::move(media);
  m_onTalkParam = std::move(param);
}

void CGimbroEvents::SetReplayHandlers(ReplayDataHandler data, ReplayParamHandler param, ReplayStateHandler state) {
  m_onReplayData = std::move(data);
  m_onReplayParam = std::move(param);
  m_onReplayState = std::move(state);
}

// The handlers below are called only while the window they serve exists.
bool CGimbroEvents::MainWindowExists() const { return IsWindow(m_hMainWnd); }
bool CGimbroEvents::RecordSearchPageExists() const { return IsWindow(m_hRecordSearchPage); }

LONG CGimbroEvents::DevStatusResponse(LONG gimbroId, LONG code, const char* text) {
  const WPARAM id = static_cast<WPARAM>(gimbroId);
  if (code == GIMBRO_STATUS_CONNECTION_LOST || code == GIMBRO_STATUS_UNREACHABLE ||
      code == GIMBRO_STATUS_LOGIN_REFUSED) {
    // Why a device is offline or refused the login: the control reports it
    // once, not for every attempt that follows.
    WriteLog(3, "CGimbroEvents::DevStatusResponse(): GimbroID=%d, DevName=%s, status=%d, %s",
             static_cast<int>(gimbroId), DevNameOf(gimbroId).c_str(), static_cast<int>(code), TextOrEmpty(text));
  }
  // Upload and download states go to the maintenance page with their code; a download also tells
  // the record search page its transfer number, 0 when the text names none.
  if (code == kStatusUpload) {
    PostMessage(m_hMaintPage, WM_FILE_TRANSFER_EVENT, id, code);
  } else if (code == kStatusDownload) {
    PostMessage(m_hMaintPage, WM_FILE_TRANSFER_EVENT, id, code);
    // The record search page runs one download after another: it needs to
    // know which of them failed.
    PostMessage(m_hRecordSearchPage, WM_FILE_TRANSFER_EVENT, id, TransferOf(text));
  } else if (code == kStatusChannels) {
    // Channel changes and state reports carry their text; any other code goes to the main window
    // as the bare code.
    PostText(m_hMainWnd, WM_DEVCHANNELSCHANGED, id, TextOrEmpty(text));
  } else if (code == kStatusStateReport) {
    PostText(m_hMainWnd, WM_DEVSTATEREPORT, id, TextOrEmpty(text));
  } else {
    PostMessage(m_hMainWnd, WM_DEVSTATUSRESPONSE, id, code);
  }
  return 0;
}

LONG CGimbroEvents::PTZResponse(LONG gimbroId, LONG response, const char* text) {
  WriteLog(6, " CGimbroEvents::PTZResponse(): GimbroID=%d, msg_code=%d, msg_flag=%d, ResponseString=%s",
           static_cast<int>(gimbroId), static_cast<int>(GimbroResponseCode(response)),
           static_cast<int>(GimbroResponseFlag(response)), TextOrEmpty(text));
  // Every PTZ answer goes to the panel with its text, whatever its code and flag; the panel fills
  // its preset lists from it.
  PostText(m_hPtzPanel, WM_PTZ_RESPONSE, static_cast<WPARAM>(gimbroId), TextOrEmpty(text));
  return 0;
}

LONG CGimbroEvents::AUXResponse(LONG gimbroId, LONG response, const char* text) {
  // The response packs a code and a flag; a flag of 0 is taken as success throughout this method.
  const LONG code = GimbroResponseCode(response);
  const LONG flag = GimbroResponseFlag(response);
  const WPARAM id = static_cast<WPARAM>(gimbroId);
  // Every test runs: the codes are not exclusive of each other.
  if (code == kAuxIpcRecordFiles) {
    if (flag == 0) {
      WriteLog(6, "CGimbroEvents::AUXResponse : get IPC record file success.");
      // Record file lists go to the record search page only while it exists; failures are only
      // logged.
      if (RecordSearchPageExists()) PostText(m_hRecordSearchPage, WM_REMOTE_RECFILE_RESPONSE, 0, TextOrEmpty(text));
    } else {
      WriteLog(3, "CGimbroEvents::AUXResponse : get IPC record  file failed. msg_flg = %d", static_cast<int>(flag));
    }
  }
  if (code == kAuxNvrRecordDays) {
    if (flag == 0) {
      WriteLog(6, "CGimbroEvents::AUXResponse : get NVR record file success.");
      if (RecordSearchPageExists()) PostText(m_hRecordSearchPage, WM_NVR_RECDAY_RESPONSE, id, TextOrEmpty(text));
    } else {
      WriteLog(3, "CGimbroEvents::AUXResponse : get NVR record  file failed. msg_flg = %d", static_cast<int>(flag));
    }
  }
  if (code == kAuxSystemVersion || code == kAuxMaintInfo) {
    if (code == kAuxSystemVersion) {
      WriteLog(6, "CGimbroEvents::AUXResponse: receive system version info,lGimbroID=%ld", static_cast<long>(gimbroId));
    }
    // A version or maintenance answer goes to the maintenance page as a new MaintResponse holding
    // the whole response and text, the code in WPARAM.
    PostObject(m_hMaintPage, WM_MAINT_RESPONSE, static_cast<WPARAM>(code),
               new MaintResponse(gimbroId, response, TextOrEmpty(text)));
  }
  if (code == kAuxConfigRestore) {
    WriteLog(6, "CGimbroEvents::AUXResponse: rev CMD_CONFIG_RESTORE response, result=%d", static_cast<int>(flag));
    // Success posts the code itself and a refusal kMaintRestoreRefused, with the device id in
    // LPARAM either way.
    PostMessage(m_hMaintPage, WM_MAINT_RESPONSE,
                flag == 0 ? static_cast<WPARAM>(kAuxConfigRestore) : kMaintRestoreRefused, gimbroId);
  }
  // A restart the device takes is seen when it comes back; one it refuses is said now.
  if (code == kAuxSystemReboot && flag != 0) {
    WriteLog(3, "CGimbroEvents::AUXResponse: CMD_SYSTEM_REBOOT refused, result=%d, lGimbroID=%ld",
             static_cast<int>(flag), static_cast<long>(gimbroId));
    PostMessage(m_hMaintPage, WM_MAINT_RESPONSE, kMaintRestartRefused, gimbroId);
  }
  if (code == kAuxReboot) {
    // The upgrade result maps the flag to kMaintRebootOk or kMaintRebootFailed.
    PostMessage(m_hMaintPage, WM_MAINT_RESPONSE, flag == 0 ? kMaintRebootOk : kMaintRebootFailed, gimbroId);
  }
  if (code == kAuxStorageFormat) {
    WriteLog(6, "CGimbroEvents::AUXResponse: rev CMD_STORAGE_DEVICE_FORMAT response, result=%ld, gimbroId=%ld",
             static_cast<long>(flag), static_cast<long>(gimbroId));
    // Format and unmount pass the raw flag in WPARAM for the page to judge.
    PostMessage(m_hMaintPage, WM_STORAGE_FORMAT_RESPONSE, static_cast<WPARAM>(flag), gimbroId);
  }
  if (code == kAuxStorageUnmount) {
    WriteLog(6, "CGimbroEvents::AUXResponse: rev CMD_STORAGE_DEVICE_UNMOUNT response, result=%ld, gimbroId=%ld",
             static_cast<long>(flag), static_cast<long>(gimbroId));
    PostMessage(m_hMaintPage, WM_STORAGE_UNMOUNT_RESPONSE, static_cast<WPARAM>(flag), gimbroId);
  }
  // The web configuration page gets every answer, each as its own MaintResponse, whatever the
  // tests above did.
  if (IsWindow(m_hWebConfigPage)) {
    PostObject(m_hWebConfigPage, WM_WEBCFG_AUX_RESPONSE, 0, new MaintResponse(gimbroId, response, TextOrEmpty(text)));
  }
  // The TV wall does not wait for these answers: a decoder's refusal is only logged.
  if ((code == kAuxDecoderPlayList || code == kAuxDecoderStopPatrol) && flag != 0) {
    WriteLog(3, "CGimbroEvents::AUXResponse: decoder refused message %ld, lGimbroID=%ld, msg_flg=%d",
             static_cast<long>(code), static_cast<long>(gimbroId), static_cast<int>(flag));
  }
  return 0;
}

LONG CGimbroEvents::AlarmRecv(LONG gimbroId, const GimbroAlarmRecord* alarm) {
  if (!alarm) return 0;
  bool known = false;
  {
    CsLock lock(&g_csAppData);
    for (const DevInfo& dev : g_lstDevInfo) {
      if (dev.GimbroId == gimbroId) {
        known = true;
        break;
      }
    }
  }
  // The record is copied, so the posted message does not refer to the caller's; alarms for ids
  // with no record are dropped.
  if (known) PostObject(m_hMainWnd, WM_DEVALARM, static_cast<WPARAM>(gimbroId), new GimbroAlarmRecord(*alarm));
  return 0;
}

LONG CGimbroEvents::MediaDataRecv(LONG gimbroId, const BYTE* data, LONG length, const BYTE* header, LONG kind) {
  // Talk audio reaches its handler only while the main window exists, replay data only while the
  // record search page does; other kinds are dropped.
  if (kind == GIMBRO_MEDIA_TALK) {
    if (m_onTalkMedia && MainWindowExists()) m_onTalkMedia(gimbroId, data, length, header);
  } else if (kind == GIMBRO_MEDIA_NVR_REPLAY) {
    if (m_onReplayData && RecordSearchPageExists()) {
      uint32_t firstWord = 0;
      // memcpy reads the header's first four bytes without an aligned access; a null header gives
      // 0.
      if (header) std::memcpy(&firstWord, header, sizeof(firstWord));
      m_onReplayData(gimbroId, data, length, header, firstWord);
    }
  }
  return 0;
}

LONG CGimbroEvents::MediaParamRecv(LONG gimbroId, const char* text, LONG kind) {
  const std::string body = TextOrEmpty(text);
  // Talk parameters are handled before the empty-text check, so an empty one still reaches its
  // handler.
  if (kind == GIMBRO_MEDIA_TALK) {
    WriteLog(6, "CGimbroEvents: recv nvr speak param.");
    if (m_onTalkParam && MainWindowExists()) m_onTalkParam(gimbroId, body);
    return 0;
  }
  if (!m_onReplayParam || !RecordSearchPageExists()) return 0;
  if (body.empty()) {
    WriteLog(3, "CGimbroEvents::MediaParamRecv(): strData is null, set media param refused.");
    return 0;
  }
  if (kind == GIMBRO_MEDIA_NVR_REPLAY) {
    WriteLog(6, "CGimbroEvents: recv nvr replay param.");
    // NVR replay passes 4 to the handler and every other kind 1.
    m_onReplayParam(gimbroId, body, 4);
  } else {
    WriteLog(6, "CGimbroEvents: recv IPC replay param.");
    m_onReplayParam(gimbroId, body, 1);
  }
  return 0;
}

LONG CGimbroEvents::ReplayStatus(LONG gimbroId, LONG state, LONG value) {
  // Replay states are dropped when no handler is set or the page is gone.
  if (m_onReplayState && RecordSearchPageExists()) m_onReplayState(gimbroId, state, value);
  return 0;
}

// The recorder's events come every 10 s of each recording while its disk is
// full or gone: recordwrite logs and tells the main window once per change.
long CCliptaEvents::OnEvent1(long, long error) {
  // Both failure events report the same way with the error negated; OnEvent3 reports that
  // recording resumed.
  recordwrite::Failed(static_cast<int>(-error));
  return 0;
}

long CCliptaEvents::OnEvent2(long, long error) {
  recordwrite::Failed(static_cast<int>(-error));
  return 0;
}

long CCliptaEvents::OnEvent3(long, long) {
  recordwrite::Resumed();
  return 0;
}
