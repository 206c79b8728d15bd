/*
 * Connects the relay library's callbacks to the main window and to video players. The user lookup
 * maps a device key's MAC to the login handle of the server that lists the device. It reads the
 * shared server list under g_csVssInfo because it runs on library threads. The replay and download
 * callbacks first go through PageOf, which drops data while the window closes or has no record
 * page, and then hand the data to the page through the gate's With. The real-data callback passes
 * frames straight to the player given as its context.
 */
#include "relay/relay_callbacks.h"

#include <cstring>

#include "live/streams/relay_video_player.h"
#include "relay/login/vss_info.h"
#include "relay/relay_record_page.h"

void RegisterRelayCallbacks(HWND mainWnd, IRelayCallbackHost* context) {
  // The message window is set first; the four callbacks that follow all share the one main-window
  // context.
  Pelk_SetMsgWnd(mainWnd);
  Pelk_SetGetUserIdCallback(RelayGetUserIdCallback, context);
  Pelk_SetRealReplayCallback(RelayRealReplayCallback, context);
  Pelk_SetDownloadRealDataCallback(RelayDownloadDataCallback, context);
  Pelk_SetReplayByDateCallback(RelayReplayByDateCallback, context);
}

LONG RelayUserIdOf(const char* deviceKey, const std::string& localMac) {
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(deviceKey, mac, ip);
  // A key that carries this client's own MAC names one of its own devices, not a relay server's,
  // so no server handle answers it.
  if (localMac == mac) return 0;
  // The lock is held for the whole walk because the UI thread may change g_lstVssInfo at the same
  // time.
  CsLock lock(&g_csVssInfo);
  for (const Vemo2Node& server : g_lstVssInfo) {
    // A server whose first device list has not arrived yet cannot list the device, so it is
    // skipped.
    if (!server.bHasDeviceList) continue;
    for (const RelayDevice& device : server.lstRelayDevice) {
      // Only a top-level entry (nParentId 0) with the key's MAC matches. The first server that
      // lists it wins: when two servers list MAC X, the earlier one's handle is returned.
      if (std::strcmp(device.MACAddr, mac) == 0 && device.nParentId == 0) return server.nLoginHandle;
    }
  }
  return 0;
}

LONG RelayGetUserIdCallback(const char* deviceKey, LONG, LONG, void* context) {
  if (context == nullptr) return 0;
  return RelayUserIdOf(deviceKey, static_cast<IRelayCallbackHost*>(context)->RelayLocalMac());
}

namespace {

// The page of a main-window context that takes data now; null while the
// window closes or has no page.
const RelayRecordPageGate* PageOf(void* context) {
  if (!context) return nullptr;
  auto* host = static_cast<IRelayCallbackHost*>(context);
  // Closing is checked before the page is taken, so data that arrives during the close sequence
  // goes nowhere.
  if (host->RelayClosing()) return nullptr;
  return host->RelayRecordPage();
}

}  // namespace

LONG RelayRealReplayCallback(LONG, const char*, DWORD, DWORD, LONG kind, const BYTE* data, LONG length,
                             const RelayFrameInfo* info, const char* fileName, void* context) {
  const RelayRecordPageGate* page = PageOf(context);
  if (!page) return 0;
  return page->With([&](IRelayRecordPage& p) { return p.InputReplayData(kind, data, length, info, fileName); },
                    LONG{0});
}

LONG RelayReplayByDateCallback(LONG, const char* deviceKey, DWORD unused, DWORD channel, LONG kind, const BYTE* data,
                               LONG length, const RelayFrameInfo* info, const BYTE* videoParam, const BYTE* audioParam,
                               LONG attached, LONG seconds, DWORD startSecond, void* context) {
  const RelayRecordPageGate* page = PageOf(context);
  if (!page) return 0;
  return page->With(
      [&](IRelayRecordPage& p) {
        return p.InputReplayDataByDate(deviceKey, unused, channel, kind, data, length, info, videoParam, audioParam,
                                       attached, seconds, startSecond);
      },
      LONG{0});
}

LONG RelayDownloadDataCallback(LONG, const char*, DWORD, DWORD, LONG, const BYTE* data, LONG length, DWORD receivedLow,
                               DWORD receivedHigh, DWORD totalLow, DWORD totalHigh, const char* fileName,
                               void* context) {
  const RelayRecordPageGate* page = PageOf(context);
  if (!page) return 0;
  return page->With(
      [&](IRelayRecordPage& p) {
        // The library gives the 64-bit byte counts as low and high 32-bit halves, which PelkMake64
        // joins.
        p.OnDownloadData(data, length, PelkMake64(receivedLow, receivedHigh), PelkMake64(totalLow, totalHigh),
                         fileName);
        // OnDownloadData returns nothing, so 1 reports that a page took the piece, while 0 is
        // given as the other outcome.
        return LONG{1};
      },
      LONG{0});
}

LONG RelayRealDataCallback(LONG, DWORD, DWORD, LONG kind, const BYTE* data, LONG length, const RelayFrameInfo* info,
                           void* context) {
  // The frame is handed to the player directly on the library's thread, and the answer is 1 even
  // when there is no player.
  if (context) static_cast<RelayVideoPlayer*>(context)->InputData(kind, data, length, info);
  return 1;
}
