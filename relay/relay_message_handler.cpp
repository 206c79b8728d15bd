/*
 * Sends the main window's relay messages to the parts that handle them: server logins and device
 * lists (m_servers), reports of this client's own devices (m_reports), record replay and download
 * sessions (m_records), and the serving functions that answer peers' requests. HandleMessage
 * answers its own messages first. It then passes any message in kRelayLibraryMessages to
 * HandleRelayMessage and returns FALSE for all others, so the window handles them. Cases that
 * return early leave the library's record to the function they call; the rest end in Pelk_Delete.
 * The session registry is the host's when one is given, otherwise one the handler owns.
 */
#include "relay/relay_message_handler.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "gimbro/gimbro.h"
#include "live/live_messages.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"
#include "relay/relay_messages.h"
#include "relay/relay_record_page.h"
#include "relay/serving/relay_device_list.h"
#include "relay/serving/relay_live_video.h"
#include "relay/serving/relay_ptz_requests.h"
#include "relay/serving/relay_record_search.h"
#include "relay/serving/relay_user_check.h"
#include "relay/sessions/remote_session_registry.h"

namespace {

// clang-format off
constexpr UINT kRelayLibraryMessages[] = {
    WM_RELAY_SERVER_CLOSED,          WM_RELAY_CHECK_USER,
    WM_RELAY_GET_DEVICE_LIST,        WM_RELAY_DEVICE_LIST,
    WM_RELAY_DEVICE_STATE,           WM_RELAY_ALARM,
    WM_RELAY_DEVICE_LIST_CHANGED,    WM_RELAY_VIDEO_REQUEST,
    WM_RELAY_CHANNEL_NOTIFY,         WM_RELAY_VIDEO_CLOSE,
    WM_RELAY_REPLAY_SEARCH,          WM_RELAY_REPLAY_SEARCH_RESULT,
    WM_RELAY_REPLAY_START,           WM_RELAY_REPLAY_START_RESULT,
    WM_RELAY_REPLAY_SEEK,            WM_RELAY_REPLAY_INDEX,
    WM_RELAY_REPLAY_SPEED,           WM_RELAY_REPLAY_DATA_NOTIFY,
    WM_RELAY_DOWNLOAD_REQUEST,       WM_RELAY_DOWNLOAD_FREE,
    WM_RELAY_DOWNLOAD_STOP,          WM_RELAY_DOWNLOAD_NOTIFY,
    WM_RELAY_PTZ_DIRECTION,          WM_RELAY_PTZ_PRESET_LIST,
    WM_RELAY_PRESET_LIST_ANSWER,     WM_RELAY_PTZ_PRESET,
    WM_RELAY_PTZ_AUX,                WM_RELAY_REPLAY_SEARCH_BY_DATE,
    WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT, WM_RELAY_REPLAY_START_BY_DATE,
    WM_RELAY_REPLAY_SEEK_BY_DATE,    WM_RELAY_REPLAY_CONTROL_BY_DATE,
    WM_RELAY_REPLAY_SPEED_BY_DATE,   WM_RELAY_REPLAY_BY_DATE_NOTIFY,
};
// clang-format on

bool IsRelayLibraryMessage(UINT msg) {
  // A linear scan of the fixed table: a message missing from it never reaches HandleRelayMessage,
  // even if a case there names it.
  return std::find(std::begin(kRelayLibraryMessages), std::end(kRelayLibraryMessages), msg) !=
         std::end(kRelayLibraryMessages);
}

CRemoteSessionRegistry& SessionsOf(const RelayHost& host, std::unique_ptr<CRemoteSessionRegistry>& own) {
  // A registry lent by the host is used as is and `own` stays empty.
  if (host.pSessions) return *host.pSessions;
  // Without a host registry, one is made and kept in `own` (m_ownSessions), so the handler owns it
  // from then on.
  own = std::make_unique<CRemoteSessionRegistry>();
  return *own;
}

}  // namespace

// m_reports reads the MAC through LocalMac each time it needs it. m_records gets whichever
// registry SessionsOf picked. The main window's handle is read once, and an empty MainWindow hook
// gives a null handle.
CRelayMessageHandler::CRelayMessageHandler(RelayHost host)
    : m_host(std::move(host)),
      m_servers(m_host),
      m_reports(m_host.devices, [this] { return LocalMac(); }),
      m_servingRelay(m_host.MainWindow ? m_host.MainWindow() : nullptr),
      m_records(SessionsOf(m_host, m_ownSessions), m_servingRelay) {}

CRelayMessageHandler::~CRelayMessageHandler() {
  // The serving threads send through m_servingRelay: none outlives it.
  if (m_ownSessions) m_ownSessions->RemoveAll();
}

BOOL CRelayMessageHandler::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT unused = 0;
  // A null result is pointed at a local, so every case can write *result without checking first.
  if (!result) result = &unused;
  *result = 0;
  switch (msg) {
    case WM_DEVSTATUSRESPONSE:
      *result = m_reports.OnDevStatusResponse(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      return TRUE;
    case WM_DEVCHANNELSCHANGED:
      m_reports.OnDevChannelList(static_cast<LONG>(wParam), reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_DEVSTATEREPORT:
      *result = m_reports.OnDevStateReport(static_cast<LONG>(wParam), reinterpret_cast<const char*>(lParam));
      return TRUE;
    // wParam is the node a login thread posted, passed on as is; a login pass's final (0, 1)
    // arrives here with a null node.
    case WM_VSS_LOGIN_RESULT: m_servers.OnVssLoginResult(reinterpret_cast<Vemo2Node*>(wParam), lParam); return TRUE;
    case WM_SESSION_REPLAY_END:
    case WM_SESSION_DOWNLOAD_END:
    case WM_SESSION_REPLAY_BY_DATE_END: m_records.OnSessionEnd(msg, static_cast<DWORD>(wParam)); return TRUE;
    case WM_STARTTHREAD_DONE:
      // An empty StopStartThread hook is skipped, yet the message still counts as handled.
      if (m_host.StopStartThread) m_host.StopStartThread();
      return TRUE;
    default: break;
  }
  // Messages that are neither answered above nor listed as relay library messages return FALSE to
  // the window as unhandled.
  if (!IsRelayLibraryMessage(msg)) return FALSE;
  return HandleRelayMessage(msg, wParam, lParam, result);
}

BOOL CRelayMessageHandler::HandleRelayMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  void* record = reinterpret_cast<void*>(wParam);
  const DWORD word = static_cast<DWORD>(lParam);
  switch (msg) {
    case WM_RELAY_CHECK_USER: {
      const LRESULT answer =
          CheckRelayUser(reinterpret_cast<const char*>(wParam), reinterpret_cast<const PelkPasswordVerifier*>(lParam));
      // The user check's answer goes back to the message's sender through *result.
      if (result) *result = answer;
      return TRUE;
    }
    // This and the other serving cases return without Pelk_Delete, so the record is left to the
    // function that is called.
    case WM_RELAY_GET_DEVICE_LIST: OnRelayGetDeviceList(word, LocalMac().c_str()); return TRUE;
    case WM_RELAY_VIDEO_REQUEST: {
      const LRESULT answer = OnRelayVideoRequest(static_cast<RelayRequestRecord*>(record), word, LocalMac().c_str());
      if (result) *result = answer;
      return TRUE;
    }
    case WM_RELAY_VIDEO_CLOSE:
      OnRelayVideoClose(static_cast<RelayRequestRecord*>(record), word, LocalMac().c_str());
      return TRUE;
    case WM_RELAY_SERVER_CLOSED:
      // The bool tells a server that sent PELK_SERVER_STOPPED apart from any other end of the
      // connection.
      m_servers.OnRelayServerClosed(static_cast<LONG>(lParam), wParam == PELK_SERVER_STOPPED);
      return TRUE;
    case WM_RELAY_DEVICE_LIST:
      m_servers.OnRelayDeviceList(static_cast<RelayDeviceListRecord*>(record), static_cast<LONG>(lParam));
      return TRUE;
    case WM_RELAY_DEVICE_STATE:
      m_servers.OnRelayDeviceState(static_cast<RelayDeviceStateRecord*>(record), static_cast<LONG>(lParam));
      return TRUE;
    case WM_RELAY_CHANNEL_NOTIFY: m_servers.OnRelayChannelNotify(static_cast<RelayVideoAnswer*>(record)); return TRUE;
    case WM_RELAY_PRESET_LIST_ANSWER:
      m_servers.OnRelayPresetListAnswer(static_cast<RelayPresetListAnswer*>(record));
      return TRUE;
    case WM_RELAY_DEVICE_LIST_CHANGED: Pelk_InviteDeviceList(static_cast<LONG>(lParam)); return TRUE;
    case WM_RELAY_ALARM: {
      // The key field is copied with its zero: a peer may have filled it to the brim.
      const auto* key = static_cast<const RelayAlarmKeyRecord*>(record);
      const auto* alarm = reinterpret_cast<const RelayAlarmRecord*>(lParam);
      // The alarm reaches the host only when both records are present and the hook is set.
      if (key != nullptr && alarm != nullptr && m_host.AddRemoteAlarm) {
        m_host.AddRemoteAlarm(FixedText(key->szDevKey).c_str(), key->dwChannel, alarm);
      }
      // Both records are freed here whether or not the alarm was passed on, because this case
      // returns before the shared Pelk_Delete at the end.
      Pelk_Delete(record, PELK_DELETE_RECORD);
      Pelk_Delete(reinterpret_cast<void*>(lParam), PELK_DELETE_RECORD);
      return TRUE;
    }
    case WM_RELAY_REPLAY_SEARCH:
      // A search of the device's own recordings goes to the device; the record
      // search page answers the peer when the device's list comes.
      OnRelayReplaySearch(
          static_cast<ReplaySearchRequest*>(record), word,
          [this](const ReplaySearchRequest& request, const PeerRecordSearch& search, DWORD asker) {
            const RelayRecordPageGate* gate = m_host.pRecordPage;
            // The lambda answers false when there is no gate, the gate has no page, or forwarding
            // fails. Only after a forwarded search is the request registered with the page as
            // pending for the asker.
            if (!gate || !gate->HasPage() || !ForwardNvrRecordSearch(search)) return false;
            gate->With(
                [&](IRelayRecordPage& page) {
                  page.AddPendingRelaySearch(&request, asker);
                  return 0;
                },
                0);
            return true;
          },
          &m_records.SearchWorker());
      return TRUE;
    case WM_RELAY_REPLAY_START: m_records.OnReplayStart(static_cast<RelayFileRequest*>(record), word); return TRUE;
    case WM_RELAY_DOWNLOAD_REQUEST:
      m_records.OnDownloadRequest(static_cast<RelayFileRequest*>(record), word);
      return TRUE;
    case WM_RELAY_REPLAY_START_BY_DATE:
      m_records.OnReplayStartByDate(static_cast<ReplayByDateRequest*>(record), word);
      return TRUE;
    case WM_RELAY_REPLAY_SEARCH_BY_DATE:
      m_records.OnReplaySearchByDate(static_cast<SearchByDateRequest*>(record), word);
      return TRUE;
    case WM_RELAY_REPLAY_SEEK:
    case WM_RELAY_REPLAY_INDEX:
    case WM_RELAY_REPLAY_SPEED:
      // The three follow-ups share one handler, which tells them apart by msg; the by-date group
      // below works the same way.
      m_records.OnReplayFollowUp(msg, static_cast<RelayReplayControl*>(record), word);
      return TRUE;
    case WM_RELAY_REPLAY_SEEK_BY_DATE:
    case WM_RELAY_REPLAY_CONTROL_BY_DATE:
    case WM_RELAY_REPLAY_SPEED_BY_DATE:
      m_records.OnByDateFollowUp(msg, static_cast<RelayByDateControl*>(record), word);
      return TRUE;
    case WM_RELAY_DOWNLOAD_STOP: m_records.OnDownloadStop(static_cast<RelayReplayControl*>(record), word); return TRUE;
    case WM_RELAY_PTZ_DIRECTION:
      OnRelayPtzDirection(static_cast<RelayPtzDirection*>(record), LocalMac().c_str());
      return TRUE;
    case WM_RELAY_PTZ_PRESET_LIST:
      OnRelayPtzPresetList(static_cast<RelayRequestRecord*>(record), LocalMac().c_str());
      return TRUE;
    case WM_RELAY_PTZ_PRESET:
      OnRelayPtzPreset(static_cast<RelayPtzPreset*>(record), LocalMac().c_str(), m_host.ptzPlugin);
      return TRUE;
    case WM_RELAY_PTZ_AUX: OnRelayPtzAux(static_cast<RelayPtzAux*>(record), LocalMac().c_str()); return TRUE;
    default:
      // Record-page results are handled and freed in HandleRecordPageMessage; a listed message
      // that it refuses falls to the Pelk_Delete below.
      if (HandleRecordPageMessage(msg, record, lParam)) return TRUE;
      break;
  }
  // A listed message with no case of its own, such as WM_RELAY_DOWNLOAD_FREE, only has its record
  // freed here, and still counts as handled.
  Pelk_Delete(record, PELK_DELETE_RECORD);
  return TRUE;
}

BOOL CRelayMessageHandler::HandleRecordPageMessage(UINT msg, void* record, LPARAM lParam) {
  const RelayRecordPageGate* gate = m_host.pRecordPage;
  // toPage calls fn only when there is both a gate and a record; the gate's With then decides
  // whether a page receives the call.
  auto toPage = [&](auto fn) {
    if (gate && record)
      gate->With(
          [&](IRelayRecordPage& page) {
            fn(page);
            return 0;
          },
          0);
  };
  switch (msg) {
    case WM_RELAY_REPLAY_SEARCH_RESULT: {
      auto* result = static_cast<RelayReplaySearchResult*>(record);
      toPage([&](IRelayRecordPage& page) { page.OnSearchRecFileResult(result); });
      if (result) {
        // The search text is freed on its own as an inner block after the page has read it, and
        // the pointer is cleared before the record itself goes at the end.
        Pelk_Delete(result->pText, PELK_DELETE_INNER);
        result->pText = nullptr;
      }
      break;
    }
    case WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT: {
      auto* result = static_cast<RelaySearchByDateResult*>(record);
      toPage([&](IRelayRecordPage& page) {
        page.OnSearchRecByDateResult(result->szDevKey, static_cast<int>(result->dwChannel), result->pDayMap,
                                     static_cast<int>(result->dwYear), static_cast<int>(result->dwMonth),
                                     static_cast<int>(result->dwDay));
      });
      // The day map is likewise freed as an inner block once the page has read it.
      if (result) Pelk_Delete(result->pDayMap, PELK_DELETE_INNER);
      break;
    }
    case WM_RELAY_REPLAY_START_RESULT: {
      auto* answer = static_cast<RelayReplayStartResult*>(record);
      // Only an answer whose status is PELK_STATUS_ANSWER is passed to the page with its media
      // parameters; any other status only has its record freed.
      if (answer && answer->dwStatus == PELK_STATUS_ANSWER) {
        toPage([&](IRelayRecordPage& page) {
          page.OnReplayMediaParam(answer->VideoParam, answer->AudioParam, static_cast<int>(answer->dwSeconds),
                                  answer->szPath, &answer->session, static_cast<LONG>(lParam));
        });
      }
      break;
    }
    case WM_RELAY_REPLAY_DATA_NOTIFY: {
      auto* end = static_cast<RelayReplayEndRecord*>(record);
      toPage([&](IRelayRecordPage& page) { page.OnReplayFileEnd(end->szPath); });
      break;
    }
    case WM_RELAY_REPLAY_BY_DATE_NOTIFY: {
      auto* end = static_cast<RelayByDateEndRecord*>(record);
      toPage([&](IRelayRecordPage& page) { page.OnReplayByDateEnd(end->szDevKey, static_cast<int>(end->dwChannel)); });
      break;
    }
    case WM_RELAY_DOWNLOAD_NOTIFY: {
      auto* done = static_cast<RelayDownloadRecord*>(record);
      toPage([&](IRelayRecordPage& page) { page.OnDownloadFinish(done->szPath); });
      break;
    }
    // Anything else is not a record-page message: FALSE leaves its record to HandleRelayMessage's
    // own Pelk_Delete.
    default: return FALSE;
  }
  // Every record-page message handled here has its record freed, whether or not a page took it.
  Pelk_Delete(record, PELK_DELETE_RECORD);
  return TRUE;
}
