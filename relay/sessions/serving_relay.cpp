/*
 * Forwards each call of PelkServingRelay to the Pelk_* function of the same name. The request's
 * handle, device key, stream, channel and path are spread into that function's argument list.
 * Day-replay calls carry no stream and no path. Download sizes and offsets are split into low and
 * high halves with PelkLow and PelkHigh. Ending a session is the only call that goes to the main
 * window instead of the library.
 */
#include "relay/sessions/serving_relay.h"

#include "platform/windows/post_message.h"
#include "platform/windows/window_registry.h"

// The status leads here but goes after the handle in the library call.
void PelkServingRelay::RspReplayStart(LONG status, const RelayFileRequest& r, DWORD word, const BYTE* video,
                                      const BYTE* audio, LONG seconds) {
  Pelk_RspReplayStart(status, r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, video, audio, r.szPath, seconds);
}

void PelkServingRelay::ReportReplayData(const RelayFileRequest& r, DWORD word, LONG kind, const BYTE* data, LONG length,
                                        const RelayFrameInfo& info) {
  Pelk_ReportReplayData(r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, kind, data, length, &info, r.szPath);
}

void PelkServingRelay::NotifyReplayStop(const RelayFileRequest& r, DWORD word) {
  Pelk_NotifyReplayStop(r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, r.szPath);
}

// first, seconds and startSecond are passed on untouched. So are the video and audio descriptions,
// which only the caller decides to send or leave out.
void PelkServingRelay::ReportReplayDataByDate(const ReplayByDateRequest& r, DWORD word, LONG kind, const BYTE* data,
                                              LONG length, const RelayFrameInfo& info, const BYTE* video,
                                              const BYTE* audio, LONG first, LONG seconds, DWORD startSecond) {
  Pelk_ReportReplayDataByDate(r.dwHandle, word, r.szDevKey, r.dwChannel, kind, data, length, &info, video, audio, first,
                              seconds, startSecond);
}

void PelkServingRelay::NotifyReplayStopByDate(const ReplayByDateRequest& r, DWORD word) {
  Pelk_NotifyReplayStopByDate(r.dwHandle, word, r.szDevKey, r.dwChannel);
}

void PelkServingRelay::RspDloadStart(LONG status, const RelayFileRequest& r, DWORD word, uint64_t size) {
  // The constant 1 sits after the channel in both the start answer and each data piece, but not in
  // the stop notice.
  Pelk_RspDloadStart(status, r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, 1, PelkLow(size), PelkHigh(size),
                     r.szPath);
}

// The library's result is returned as it is; the caller treats anything but 0 as the end of the
// download.
LONG PelkServingRelay::ReportDloadData(const RelayFileRequest& r, DWORD word, const BYTE* data, LONG length,
                                       uint64_t offset, uint64_t size) {
  return Pelk_ReportDloadData(r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, 1, data, length, PelkLow(offset),
                              PelkHigh(offset), PelkLow(size), PelkHigh(size), r.szPath);
}

void PelkServingRelay::NotifyDloadStop(const RelayFileRequest& r, DWORD word) {
  Pelk_NotifyDloadStop(r.dwHandle, word, r.szDevKey, r.dwStream, r.dwChannel, r.szPath);
}

// The registry id travels in wParam, and lParam is always 0.
void PelkServingRelay::PostEnd(UINT msg, DWORD registryId) {
  // A window that is gone drops the post; the serving thread never waits for it.
  if (m_hMainWnd && IsWindow(m_hMainWnd)) PostMessage(m_hMainWnd, msg, registryId, 0);
}
