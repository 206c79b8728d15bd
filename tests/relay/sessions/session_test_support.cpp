/*
 * Implements the test doubles from the header. RecordingRelay turns each serving-relay callback
 * into a RelayCall stamped with the injected clock's time, and appends it to one log under a
 * mutex. Every callback goes through Add, which also counts data calls, wakes WaitEnd through the
 * condition variable and then runs the onData hook outside the lock. Calls, Of and Count read
 * copies of the log taken under the same lock, so tests can inspect it while a serving thread
 * still appends. WriteServedRecord writes a synthetic record file through RecFileFixture.
 */
#include "relay/sessions/session_test_support.h"

#include <chrono>

#include "records/recfile/rec_file_fixture.h"

namespace {

// Sets only the type and word. Every other field keeps the default declared in RelayCall, and Add
// fills in the time later.
RelayCall Call(RelayCall::Type type, DWORD word) {
  RelayCall call;
  call.type = type;
  call.word = word;
  return call;
}

// A media chunk of a replay.
RelayCall DataCall(RelayCall::Type type, DWORD word, LONG kind, LONG length, const RelayFrameInfo& info) {
  // Kind, length and frame info are kept for the test to check; the payload bytes themselves are
  // not.
  RelayCall call = Call(type, word);
  call.kind = kind;
  call.length = length;
  call.info = info;
  return call;
}

}  // namespace

// The time is read before the lock is taken, so a call's time is the clock at the callback. onData
// is copied under the lock and run after the lock is released, so a hook that calls SetOnData or
// Calls does not block on m_lock. The count is 1-based: the third data call passes 3.
void RecordingRelay::Add(RelayCall call, bool data) {
  call.time = m_clock.Now();
  int count = 0;
  std::function<void(int)> callback;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(std::move(call));
    if (data) {
      count = ++m_nData;
      callback = onData;
    }
  }
  // Notifies on every call, not only kEnd, because WaitEnd's predicate rescans the whole log each
  // time it wakes.
  m_cv.notify_all();
  if (callback) callback(count);
}

void RecordingRelay::SetOnData(std::function<void(int)> callback) {
  std::lock_guard<std::mutex> lock(m_lock);
  onData = std::move(callback);
}

void RecordingRelay::RspReplayStart(LONG status, const RelayFileRequest&, DWORD word, const BYTE* video,
                                    const BYTE* audio, LONG seconds) {
  RelayCall call = Call(RelayCall::kReplayStart, word);
  call.status = status;
  call.video = video != nullptr;
  call.audio = audio != nullptr;
  // The video block is read as a NUL-terminated string for the codec name; the audio block only
  // sets its flag.
  if (video) call.videoCodec = reinterpret_cast<const char*>(video);
  call.seconds = seconds;
  Add(std::move(call), false);
}

void RecordingRelay::ReportReplayData(const RelayFileRequest&, DWORD word, LONG kind, const BYTE*, LONG length,
                                      const RelayFrameInfo& info) {
  Add(DataCall(RelayCall::kReplayData, word, kind, length, info), true);
}

void RecordingRelay::NotifyReplayStop(const RelayFileRequest&, DWORD word) {
  Add(Call(RelayCall::kReplayStop, word), false);
}

void RecordingRelay::ReportReplayDataByDate(const ReplayByDateRequest&, DWORD word, LONG kind, const BYTE*, LONG length,
                                            const RelayFrameInfo& info, const BYTE* video, const BYTE* audio,
                                            LONG first, LONG seconds, DWORD startSecond) {
  RelayCall call = DataCall(RelayCall::kByDateData, word, kind, length, info);
  call.video = video != nullptr;
  call.audio = audio != nullptr;
  call.first = first;
  call.seconds = seconds;
  call.start = startSecond;
  Add(std::move(call), true);
}

void RecordingRelay::NotifyReplayStopByDate(const ReplayByDateRequest&, DWORD word) {
  Add(Call(RelayCall::kByDateStop, word), false);
}

void RecordingRelay::RspDloadStart(LONG status, const RelayFileRequest&, DWORD word, uint64_t size) {
  RelayCall call = Call(RelayCall::kDloadStart, word);
  call.status = status;
  call.size = size;
  Add(std::move(call), false);
}

LONG RecordingRelay::ReportDloadData(const RelayFileRequest&, DWORD word, const BYTE* data, LONG length,
                                     uint64_t offset, uint64_t size) {
  // The piece counter is advanced before the refusal check, so refused pieces still count.
  int piece = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    piece = ++m_nPieces;
  }
  // With refusePieceFrom 3, pieces 1 and 2 are recorded and return 0, while piece 3 and every
  // later piece return -1 with no record and no onData call.
  if (refusePieceFrom > 0 && piece >= refusePieceFrom) return -1;
  RelayCall call = Call(RelayCall::kDloadData, word);
  call.length = length;
  call.offset = offset;
  call.size = size;
  // Copies length bytes, so the record does not depend on the caller's buffer after the call
  // returns.
  call.data.assign(data, data + length);
  Add(std::move(call), true);
  return 0;
}

void RecordingRelay::NotifyDloadStop(const RelayFileRequest&, DWORD word) {
  Add(Call(RelayCall::kDloadStop, word), false);
}

void RecordingRelay::PostEnd(UINT msg, DWORD registryId) {
  // The end message carries no session word, so word is 0; tests check msg and the registry id
  // instead.
  RelayCall call = Call(RelayCall::kEnd, 0);
  call.msg = msg;
  call.id = registryId;
  Add(std::move(call), false);
}

// Waits in real time, not on the session clock. The predicate scans from the start, so an end
// posted before the wait began returns true at once.
bool RecordingRelay::WaitEnd(int limitMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  return m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
    for (const RelayCall& call : m_calls) {
      if (call.type == RelayCall::kEnd) return true;
    }
    return false;
  });
}

// Returns a copy taken under the lock, so callers can iterate it while the serving thread keeps
// appending.
std::vector<RelayCall> RecordingRelay::Calls() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_calls;
}

// Filters a fresh snapshot, so two calls may see different logs while the serving thread is still
// running.
std::vector<RelayCall> RecordingRelay::Of(RelayCall::Type type) const {
  std::vector<RelayCall> out;
  for (const RelayCall& call : Calls()) {
    if (call.type == type) out.push_back(call);
  }
  return out;
}

int RecordingRelay::Count(RelayCall::Type type) const { return static_cast<int>(Of(type).size()); }

// Audio adds a second stream. A gop of 0 or less becomes fps: 2 seconds at 25 fps writes 50 video
// frames, with keys at frames 0 and 25.
void WriteServedRecord(const std::string& nativePath, int seconds, int fps, bool audio, int gop) {
  RecFileFixture fixture(audio ? 2 : 1);
  fixture.frameRate = static_cast<uint32_t>(fps);
  if (gop <= 0) gop = fps;
  for (int i = 0; i < seconds * fps; ++i) {
    const bool key = i % gop == 0;
    // Key frames are 2000 + i % 7 bytes and others 300 + i % 7. For example, frame 26 at gop 25 is
    // not a key, so it is 300 + 5 = 305 bytes.
    fixture.AddVideo(H264Frame(key, static_cast<size_t>((key ? 2000 : 300) + i % 7), static_cast<uint8_t>(i)), key);
    if (audio) fixture.AddAudio(Bytes(320, 0x55));
  }
  fixture.Write(nativePath);
}
