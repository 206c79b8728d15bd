/*
 * Serves one day of a device's recordings as a single replay. Run builds the day's file list from
 * a snapshot of the schemes and finds the file that covers the start second. Serve then plays the
 * files in turn through ServeFile, which paces frames against m_dwBase with the interval m_steer
 * keeps. Speed, control and jump requests from the UI thread are posted to a mailbox, and the
 * serving thread takes them in TakeRequests before each tick. A stop bypasses the mailbox. Run
 * ends by sending the stop notice and posting WM_SESSION_REPLAY_BY_DATE_END with the registry id.
 */
#include "relay/sessions/replay_by_date_thread.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/text/fixed_text.h"
#include "relay/relay_messages.h"
#include "relay/sessions/rec_scheme_snapshot.h"
#include "relay/sessions/replay_pacing.h"
#include "relay/sessions/serving_relay.h"

using namespace replaypace;

namespace {

// The nap in milliseconds while a frame is not yet due or the session is paused.
constexpr DWORD kPollMs = 2;

}  // namespace

CReplayByDateThread::CReplayByDateThread(IServingRelay& relay, ISessionClock& clock) : CServingSession(relay, clock) {}

// The thread is stopped before the file list and the reader are dropped, so it no longer uses
// them.
CReplayByDateThread::~CReplayByDateThread() {
  Stop();
  m_files.clear();
  m_reader.Reset();
}

void CReplayByDateThread::SetSpeed(int speed) { m_mailbox.Post({SessionRequest::kSpeed, static_cast<DWORD>(speed)}); }

void CReplayByDateThread::Control(int code) {
  // A stop is raised directly instead of being queued, so a thread that is waiting between frames
  // notices it without taking its mailbox first.
  if (code == kControlStop) {
    RaiseStop();
    return;
  }
  m_mailbox.Post({SessionRequest::kControl, static_cast<DWORD>(code)});
}

void CReplayByDateThread::SetPendingJump(DWORD second) { m_mailbox.Post({SessionRequest::kJump, second}); }

// The covering file is returned as a 1-based index. With files starting at second 0 (600 s long)
// and at second 3600, second 300 gives file 1 at offset 300, second 1000 falls in the gap and
// gives file 2 at offset 0, and second 5000 finds nothing.
bool CReplayByDateThread::FindFileAt(const std::vector<DayFile>& files, int second, int* current, int* offset) {
  int chosen = -1;
  int into = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const DayFile& file = files[i];
    if (file.start > second) {
      chosen = static_cast<int>(i);
      break;
    }
    // The bound is inclusive: second 600 still picks the first file, at offset 600.
    if (second <= file.start + file.seconds) {
      chosen = static_cast<int>(i);
      into = second - file.start;
      break;
    }
  }
  if (chosen < 0) return false;
  if (current) *current = chosen + 1;
  if (offset) *offset = into;
  return true;
}

void CReplayByDateThread::SetDevice(const DevInfo& device) { m_device = std::make_unique<DevInfo>(device); }

// Because m_nCurFile is 1-based, it equals the file count on the last file: with 3 files, 2
// advances to 3, but 3 returns false.
bool CReplayByDateThread::NextFile() {
  if (m_nCurFile < 0 || static_cast<size_t>(m_nCurFile) >= m_files.size()) return false;
  ++m_nCurFile;
  return true;
}

DWORD CReplayByDateThread::Run() {
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(m_request.szDevKey, mac, ip);
  RecDayInfo day;
  CopyFixedText(day.szDevIp, ip);
  // The request words are cut to the widths of the day fields.
  day.wYear = static_cast<WORD>(m_request.dwYear & 0xFFFF);
  day.wMonth = static_cast<WORD>(m_request.dwMonth & 0xFFFF);
  day.byDay = static_cast<BYTE>(m_request.dwDay & 0xFF);
  ResetDayMap(day.szDayMap);
  {
    // The day search reads a copy of the schemes: the UI thread may change
    // the list while this thread walks the folders.
    const RecSchemeSnapshot schemes;
    CRecDayMapBuilder builder(schemes.Schemes());
    // A device set through SetDevice is searched by its own record; otherwise the day is searched
    // by the request's channel.
    if (m_device) {
      builder.SearchLocalRecByDevice(&day, *m_device);
    } else {
      builder.SearchLocalRecByDate(&day, static_cast<int>(m_request.dwChannel));
    }
  }
  for (const RecDayFile& file : day.lstFile) m_files.push_back({file.strFilePath, file.nSeconds, file.nStartSecond});

  std::unique_ptr<BYTE[]> buffer;
  const bool found = FindFileAt(m_files, static_cast<int>(m_request.dwStartSecond), &m_nCurFile, &m_nOffset);
  if (found) buffer.reset(new (std::nothrow) BYTE[kFrameBufferSize]);
  // With no covering file, or no frame buffer, the session ends at once with the same two messages
  // as a normal end.
  if (!found || !buffer) {
    m_relay.PostEnd(WM_SESSION_REPLAY_BY_DATE_END, m_dwRegistryId);
    m_relay.NotifyReplayStopByDate(m_request, m_dwSessionId);
    return 0;
  }
  // This makes the first due tick seek to m_nOffset before any frame is read.
  m_bSeekFirst = true;
  Serve(buffer.get());
  m_relay.NotifyReplayStopByDate(m_request, m_dwSessionId);
  buffer.reset();
  m_relay.PostEnd(WM_SESSION_REPLAY_BY_DATE_END, m_dwRegistryId);
  return 0;
}

void CReplayByDateThread::Serve(BYTE* buffer) {
  BeginRunning();
  bool first = true;
  bool nextFile = true;
  // The loop moves on only when ServeFile asks for the next file, and only while the session is
  // running and not stopped.
  while (nextFile && m_bRunning && !m_bStop) {
    nextFile = false;
    ServeFile(buffer, first, &nextFile);
    first = false;
    m_reader.Close();
  }
}

void CReplayByDateThread::ServeFile(BYTE* buffer, bool first, bool* nextFile) {
  // m_nCurFile is 1-based, hence the -1.
  const DayFile& file = m_files[static_cast<size_t>(m_nCurFile - 1)];
  if (!m_reader.Open(file.path.c_str())) return;  // ends the session
  BYTE mask = 0;
  VideoParam video{};
  AudioParam audio{};
  m_reader.GetMediaInfo(&mask, &video, &audio);
  m_dwSeconds = m_reader.GetKeyFrameCount();
  const BYTE* videoBlock = reinterpret_cast<const BYTE*>(&video);
  // The audio block is sent only when the file holds both video and audio.
  const BYTE* audioBlock = mask == kRecMediaVideoAudio ? reinterpret_cast<const BYTE*>(&audio) : nullptr;
  const int fileStart = file.start;
  if (first) m_steer.intervalMs = NormalInterval(kFps);
  // m_dwBase is the clock time at which the next frame falls due; each file starts pacing anew.
  m_dwBase = m_clock.Now();
  bool firstChunk = true;
  while (m_bRunning && !m_bStop) {
    TakeRequests();
    if (!m_bRunning || m_bStop) break;
    const DWORD now = m_clock.Now();
    const LONG wait = std::max(m_steer.intervalMs, kMinWaitMs);
    // Too early: the thread naps kPollMs and checks again, taking requests on each pass.
    if (Since(now, m_dwBase) < wait) {
      m_clock.Sleep(kPollMs);
      continue;
    }
    // More than kLateMs past the due time, the base moves to now instead of sending a burst of
    // late frames.
    if (Since(now, m_dwBase + static_cast<DWORD>(wait)) > static_cast<LONG>(kLateMs)) {
      m_dwBase = now;
      continue;
    }
    if (m_bSeekFirst) {
      m_bSeekFirst = false;
      if (m_nOffset > 0) {
        m_reader.SeekKeyFrame(static_cast<DWORD>(m_nOffset));
      } else {
        m_reader.SeekNextKeyFrame();
      }
    }
    // At a speed factor of 8 or more, the reader jumps to the next key frame once keySkipSeconds
    // have passed since the last key frame was sent.
    if (m_steer.factor >= 8 && Since(now, m_steer.lastKeyTime) >= static_cast<LONG>(m_steer.keySkipSeconds * 1000)) {
      m_reader.SeekNextKeyFrame();
    }
    if (m_steer.paused) {
      m_clock.Sleep(kPollMs);  // a paused session waits without spinning
    } else {
      int isVideo = 0;
      int isKey = 0;
      const int length = m_reader.ReadFrame(buffer, static_cast<int>(kFrameBufferSize), &isVideo, &isKey);
      // A failed or empty read is taken as the end of the file; the session goes on only if
      // NextFile finds another file.
      if (length < 1) {
        *nextFile = NextFile();
        return;
      }
      if (isVideo) {
        // Only video frames advance the base, so audio frames do not slow the pacing.
        m_dwBase += static_cast<DWORD>(m_steer.intervalMs);
        if (isKey) m_steer.lastKeyTime = now;
      } else if (m_steer.factor != 1) {
        continue;  // audio only at normal speed; no jump or step handling
      }
      RelayFrameInfo info;
      info.dwKeyFlag = isKey ? 1 : 0;
      // The time is the read position's share of the key frame count, in milliseconds: a ratio of
      // 0.5 with 600 gives 300000.
      info.dTime = m_reader.GetPosRatio() * m_dwSeconds * 1000.0;
      info.dwSequence = m_dwSequence++;
      m_relay.ReportReplayDataByDate(m_request, m_dwSessionId, isVideo ? PELK_MEDIA_VIDEO : PELK_MEDIA_AUDIO, buffer,
                                     length, info, firstChunk ? videoBlock : nullptr, firstChunk ? audioBlock : nullptr,
                                     firstChunk ? 1 : 0, static_cast<LONG>(m_dwSeconds), static_cast<DWORD>(fileStart));
      firstChunk = false;
      // A jump is handled after a frame has been sent; a jump to a second that no file covers is
      // dropped, and playing goes on.
      if (m_bPendingJump) {
        m_bPendingJump = false;
        if (FindFileAt(m_files, static_cast<int>(m_dwPendingSecond), &m_nCurFile, &m_nOffset)) {
          m_bSeekFirst = true;
          *nextFile = true;
          return;
        }
      }
    }
    // In step mode, each tick ends by pausing again, so one frame is sent per step.
    if (m_steer.step) m_steer.paused = true;
  }
}

void CReplayByDateThread::TakeRequests() {
  // All waiting requests are handled in the order they were posted; a later speed or jump
  // overrides an earlier one.
  for (const SessionRequest& request : m_mailbox.TakeAll()) {
    switch (request.kind) {
      case SessionRequest::kSpeed: ApplySpeed(static_cast<int>(request.value)); break;
      case SessionRequest::kControl: ApplyControl(static_cast<int>(request.value)); break;
      case SessionRequest::kJump:
        m_bPendingJump = true;
        m_dwPendingSecond = request.value;
        break;
      // Index seeks belong to file replays and are ignored here.
      case SessionRequest::kSeekIndex: break;
    }
  }
}

void CReplayByDateThread::ApplySpeed(int speed) { m_steer.ApplySpeed(DayReplaySpeed(speed, kFps), m_clock.Now()); }

void CReplayByDateThread::ApplyControl(int code) {
  // When the steer refuses a control, m_bRunning is cleared, which ends the serving loops.
  if (!m_steer.ApplyControl(code, kFps, m_reader, m_dwSeconds)) m_bRunning = false;
}
