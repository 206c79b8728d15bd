/*
 * Runs the forwarding server behind its settings page: the page's texts become numbers for the
 * Pelk calls, and each change that takes effect is written to the settings file. A failed write
 * sets m_bUnsaved, so the next Apply or Modify writes again and the destructor makes a last try.
 * ShowSaved and Restore read the file back and match the saved address against the page's list.
 */
#include "relay/forward/forward_server.h"

#include <cstdlib>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "live/streams/rtsp_events.h"
#include "pelk/pelk.h"

namespace {

// Text without leading digits gives 0.
LONG Number(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

CForwardServer::~CForwardServer() {
  if (m_bUnsaved && !Save()) NoteUnsavedFile(ConfigFilePath("ForwardInfo.xml"));
}

bool CForwardServer::Save() {
  ForwardSettings settings;
  settings.ipAddr = m_values.m_strIPAddr;
  settings.port = m_values.m_strPort;
  settings.channelCount = m_values.m_strChannelCount;
  settings.userCount = m_values.m_strUserCount;
  settings.running = m_values.m_bRunning;
  m_bUnsaved = !SaveForwardInfo(settings);
  return !m_bUnsaved;
}

ForwardStepResult CForwardServer::Apply() {
  ForwardStepResult result;
  ForwardPageValues& v = m_values;
  if (v.m_bEnable && !v.m_strIPAddr.empty()) {
    if (!v.m_bRunning) {
      // Only a return of 1 counts as a start; any other value leaves the server stopped and sets
      // no message.
      if (Pelk_StartTS(v.m_strIPAddr.c_str(), Number(v.m_strPort), Number(v.m_strChannelCount),
                       Number(v.m_strUserCount)) == 1) {
        v.m_bRunning = 1;
        result.message = IDS_FORWARD_RUNNING;
        result.notSaved = !Save();
        WriteLog(6, "CForwardDlg::OnBnClickedOk(): forwarding server on %s port %s runs", v.m_strIPAddr.c_str(),
                 v.m_strPort.c_str());
      }
    } else if (m_bUnsaved) {  // running, as the last save could not write
      result.message = IDS_FORWARD_RUNNING;
      result.notSaved = !Save();
    }
    // A refused start turns the switch back off, so the page shows the server as not enabled.
    if (!v.m_bRunning) v.m_bEnable = 0;
    return result;
  }
  // Reached with the switch off, and also with it on but no address chosen; either way a running
  // server stops.
  if (v.m_bRunning) {
    StopForwardedStreams();
    Pelk_StopTS();
    result.message = IDS_FORWARD_STOPPED;
    v.m_bRunning = 0;
    result.notSaved = !Save();
    result.disableModify = true;
    WriteLog(6, "CForwardDlg::OnBnClickedOk(): forwarding server stopped");
  } else if (m_bUnsaved) {  // stopped, as the last save could not write
    result.message = IDS_FORWARD_STOPPED;
    result.notSaved = !Save();
  }
  v.m_bRunning = 0;
  return result;
}

ForwardStepResult CForwardServer::Modify() {
  ForwardStepResult result;
  const LONG changed = Pelk_ModifyChannelCount(Number(m_values.m_strChannelCount), Number(m_values.m_strUserCount));
  // Only the low byte of the result is tested; any nonzero value there counts as done.
  if ((changed & 0xFF) != 0) {
    result.message = IDS_MODIFY_DONE;
    result.notSaved = !Save();
    result.disableModify = !result.notSaved;
  } else {
    result.message = IDS_MODIFY_FAILED;
  }
  return result;
}

bool CForwardServer::TakeEditedCount(std::string& value, const std::string& text) {
  // Compares the numbers, not the texts: editing "10" into "010" returns false and keeps the old
  // text.
  if (Number(text) == Number(value)) return false;
  value = text;
  return true;
}

int CForwardServer::ShowSaved(const std::vector<std::string>& addresses, int* running) {
  ForwardSettings saved;
  if (running != nullptr) *running = 0;
  if (!LoadForwardInfo(&saved)) return -1;
  // A file without settings (the empty document), or without one of them,
  // keeps the page's defaults for what it lacks.
  ForwardPageValues& v = m_values;
  for (auto [text, value] : {std::pair{&saved.port, &v.m_strPort}, std::pair{&saved.channelCount, &v.m_strChannelCount},
                             std::pair{&saved.userCount, &v.m_strUserCount}}) {
    // The port and the two counts are taken even when the address is then not found.
    if (!text->empty()) *value = *text;
  }
  if (saved.ipAddr.empty()) return -1;
  const int found = FindAddressByPrefix(addresses, saved.ipAddr);
  if (found < 0) {
    WriteLog(6, "CForwardDlg::OnTimer(): %s is not an address of this machine, the server stays stopped",
             saved.ipAddr.c_str());
    return -1;
  }
  // The list's full text is kept, not the saved one, which may be only its beginning.
  v.m_strIPAddr = addresses[found];
  if (running != nullptr) *running = saved.running;
  return found;
}

int CForwardServer::Restore(const std::vector<std::string>& addresses) {
  int running = 0;
  const int found = ShowSaved(addresses, &running);
  if (found < 0) return -1;
  ForwardPageValues& v = m_values;
  if (running) {
    const bool started = Pelk_StartTS(v.m_strIPAddr.c_str(), Number(v.m_strPort), Number(v.m_strChannelCount),
                                      Number(v.m_strUserCount)) == 1;
    v.m_bRunning = started ? 1 : 0;
    v.m_bEnable = started ? 1 : 0;
    WriteLog(6, "CForwardDlg::OnTimer(): forwarding server on %s port %s %s", v.m_strIPAddr.c_str(),
             v.m_strPort.c_str(), started ? "runs" : "did not start");
  }
  return found;
}

void StopForwardedStreams() {
  for (DevInfo& device : g_lstDevInfo) {
    for (CRtspEvents* events : {device.pRtspEvent1, device.pRtspEvent2}) {
      if (events == nullptr || !events->IsRelayServing()) continue;
      const bool main = events == device.pRtspEvent1;
      // The first stream object is the main one; it is on show here when the device is watched
      // with LiveStreamKind 1, the second with 0.
      const bool shownHere = device.bWatched && device.LiveStreamKind == (main ? 1 : 0);
      // The stream stops and its id is zeroed only when nobody here watches or records it; the
      // relay session closes either way.
      if (!shownHere && !events->IsRecording()) {
        events->StopAllThread();
        (main ? device.MainStreamId : device.SubStreamId) = 0;
      }
      events->CloseRelayVideo();
    }
  }
}
