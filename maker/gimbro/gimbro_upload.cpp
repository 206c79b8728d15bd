// The upload method of the control and the book of uploads under way.
#include "maker/gimbro/gimbro_upload.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "maker/gimbro/gimbro.h"
#include "maker/gimbro/gimbro_event_hub.h"
#include "maker/gimbro/gimbro_link.h"
#include "maker/gimbro/gimbro_log.h"
#include "maker/gimbro/gimbro_transfer_book.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace gimbro_upload {

namespace {

// U64 reads this count as the little-endian number of bytes the device took so far; TakeState
// fails any state body shorter than this before reading it.
constexpr size_t kCountField = 8;  // the bytes taken (u64) in front of an UPLOAD_STATE body

// One device's upload, kept in the book per hub and id. sent counts the bytes read from the file
// and sent, and taken is the device's last confirmed count. A piece goes out only after a
// confirmation, so the two are equal after every accepted state. lastAnswer is the time of Begin
// or of the last accepted state, and idleMs of zero or less turns the idle check off.
struct Upload {
  int32_t transfer = 0;
  std::chrono::steady_clock::time_point lastAnswer;
  int idleMs = 0;
  FILE* file = nullptr;
  std::string path;
  uint64_t size = 0;
  uint64_t sent = 0;
  uint64_t taken = 0;
  bool active = false;
  bool complete = false;
};

// Never destroyed: the network thread of a control that was not released
// (a program ending without its close) reads it while the process exits.
GimbroTransferBook<Upload>& g_book = *new GimbroTransferBook<Upload>;

// Under the book's lock.
void Close(Upload& u) {
  // Everything but the transfer number is reset, so both active and complete end up false.
  // TakeState sets complete again after closing.
  if (u.file) std::fclose(u.file);
  const int32_t transfer = u.transfer;
  u = Upload{};
  u.transfer = transfer;
}

// Under the book's lock: the upload fails; the event goes out after the lock.
bool Fail(Upload& u, LONG id, const char* why) {
  // An inactive upload returns false, so the caller posts no failure event; this covers a lost
  // link after an Abort or after completion.
  if (!u.active) return false;
  qCWarning(lcGimbro, "device %d: upload of %s failed: %s", static_cast<int>(id), u.path.c_str(), why);
  Close(u);
  return true;
}

// Callers post this only after leaving the book's lock.
void PostFailure(GimbroEventHub* hub, LONG id) {
  hub->Post(GimbroEvent::Of(GimbroEvent::kStatus, id, GIMBRO_STATUS_UPLOAD_FAILED, "upload failed"));
}

// Byte 0 is the lowest. For example, a body whose third byte is 1 and whose other bytes are 0
// reads as 1 << 16 = 65536.
uint64_t U64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// This is the inverse of U64: 300 (0x12C) becomes 2C 01 followed by six zero bytes.
std::string U64Bytes(uint64_t value) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Under the book's lock: one UPLOAD_STATE of the upload; the next piece, if any, in
// *piece. False when the upload failed.
bool TakeState(Upload& u, LONG id, const gimbro_wire::Frame& frame, std::string* piece) {
  // A frame for another transfer counts as a success, so it leaves the current upload untouched.
  if (!u.active || frame.b != u.transfer) return true;  // another transfer's: skipped
  if (frame.a != 0) return !Fail(u, id, "the device refused it");
  if (frame.body.size() < kCountField) return !Fail(u, id, "short state frame");
  const uint64_t taken = U64(frame.body.data());
  // The first UPLOAD_STATE after UPLOAD must confirm 0, and every later one must confirm exactly
  // the bytes sent so far.
  if (taken != u.sent) return !Fail(u, id, "the device took another count of bytes than were sent");
  u.taken = taken;
  u.lastAnswer = std::chrono::steady_clock::now();
  // A file of size 0 completes on the first state that confirms 0.
  if (u.taken == u.size) {
    Close(u);
    u.complete = true;
    return true;
  }
  // The piece is kPiece bytes, or only the rest of the file: with 1000 bytes left and kPiece
  // larger, it is 1000 bytes.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, u.size - u.sent));
  std::string data(n, '\0');
  if (std::fread(data.data(), 1, n, u.file) != n) return !Fail(u, id, "the file cannot be read");
  // sent advances before the piece goes out, so the device's next state must confirm this new
  // count.
  u.sent += n;
  *piece = gimbro_wire::Encode(gimbro_wire::kUploadData, u.transfer, 0, data);
  return true;
}

}  // namespace

// This returns true for every UPLOAD_STATE, even one with no upload in the book. The failure event
// and the send both happen after the lock is released.
bool HandleFrame(GimbroEventHub* hub, LONG id, const gimbro_wire::Frame& frame,
                 const std::function<void(const std::string&)>& send) {
  if (frame.type != gimbro_wire::kUploadState) return false;
  bool failed = false;
  std::string piece;
  {
    std::lock_guard<std::mutex> lock(g_book.mutex);
    if (Upload* u = g_book.Find(hub, id)) failed = !TakeState(*u, id, frame, &piece);
  }
  if (failed) PostFailure(hub, id);
  if (!piece.empty() && send) send(piece);
  return true;
}

// A link lost with no upload under way posts nothing.
void LinkLost(GimbroEventHub* hub, LONG id) {
  bool failed = false;
  {
    std::lock_guard<std::mutex> lock(g_book.mutex);
    Upload* u = g_book.Find(hub, id);
    if (u == nullptr) return;
    failed = Fail(*u, id, "the connection was lost");
  }
  if (failed) PostFailure(hub, id);
}

// Begin refuses while an upload is active. The new record is built apart, so a file that cannot be
// opened leaves the old record, and its complete flag, as it was. For a 300-byte "fw.bin", body is
// the 8 bytes 2C 01 00 00 00 00 00 00 followed by "fw.bin".
bool Begin(GimbroEventHub* hub, LONG id, const std::string& localPath, int idleMs, int32_t* transfer,
           std::string* body) {
  std::lock_guard<std::mutex> lock(g_book.mutex);
  Upload& u = g_book.At(hub, id);
  if (u.active) return false;
  const int64_t size = fileapi::Size(localPath);
  if (size < 0 || fileapi::IsDirectory(localPath)) return false;
  Upload next;
  next.file = fileapi::OpenDataFile(localPath, fileapi::kAnyDataFileSize);
  if (!next.file) return false;
  next.transfer = g_book.NextTransfer();
  next.lastAnswer = std::chrono::steady_clock::now();
  next.idleMs = idleMs;
  next.path = localPath;
  next.size = static_cast<uint64_t>(size);
  next.active = true;
  // This closes any file left in the old record before the record is replaced.
  Close(u);
  u = std::move(next);
  *transfer = u.transfer;
  *body = U64Bytes(u.size) + paths::BaseName(localPath);
  return true;
}

// Abort closes the upload without posting an event. UploadFile uses it when the UPLOAD frame could
// not be sent.
void Abort(GimbroEventHub* hub, LONG id) {
  std::lock_guard<std::mutex> lock(g_book.mutex);
  Upload* u = g_book.Find(hub, id);
  if (u != nullptr && u->active) Close(*u);
}

// Progress returns -1 when there is no upload or it failed, 100 when it is complete, and otherwise
// 0 to 99. The idle timeout is checked only here, so a stalled device is noticed only when
// progress is polled.
LONG Progress(GimbroEventHub* hub, LONG id) {
  bool failed = false;
  LONG progress = -1;
  {
    std::lock_guard<std::mutex> lock(g_book.mutex);
    Upload* found = g_book.Find(hub, id);
    if (found == nullptr) return -1;
    Upload& u = *found;
    if (u.complete) return 100;
    if (!u.active) return -1;
    const auto idle = std::chrono::steady_clock::now() - u.lastAnswer;
    if (u.idleMs > 0 && idle > std::chrono::milliseconds(u.idleMs)) {
      failed = Fail(u, id, "the device stopped answering");
    } else {
      // With size 1000, taken 500 gives 50 and taken 999 gives 99. The value stays at 99 or less
      // until completion, and a size-0 file shows 0.
      progress = u.size ? static_cast<LONG>(std::min<uint64_t>(99, u.taken * 100 / u.size)) : 0;
    }
  }
  if (failed) PostFailure(hub, id);
  return progress;
}

void Forget(GimbroEventHub* hub, LONG id) { g_book.Forget(hub, id, Close); }

void ForgetAll(GimbroEventHub* hub) { g_book.ForgetAll(hub, Close); }

}  // namespace gimbro_upload

LONG CGimbroCtrl::UploadFile(LONG gimbroId, LONG kind, LPCSTR localPath) {
  const std::string local = localPath ? std::string(localPath) : std::string();
  // Only kinds 0 and 1 are accepted; an empty or null path is refused.
  if (local.empty() || (kind != 0 && kind != 1)) return GIMBRO_ERR_ARGUMENT;
  int32_t transfer = 0;
  std::string body;
  if (!gimbro_upload::Begin(Hub(), gimbroId, local, GimbroTimingsForNewLinks().uploadIdleMs, &transfer, &body)) {
    return GIMBRO_ERR_ARGUMENT;
  }
  const LONG result = SendFrame(gimbroId, gimbro_wire::kUpload, transfer, kind, body);
  // Closing the record on a failed send lets the next UploadFile begin at once.
  if (result != GIMBRO_OK) gimbro_upload::Abort(Hub(), gimbroId);
  return result;
}

LONG CGimbroCtrl::GetUploadProgress(LONG gimbroId) { return gimbro_upload::Progress(Hub(), gimbroId); }
