// The viewing side's decoders of the frames a server sends after the login
// (pelk_protocol.txt, "Answers and reports"): one for each frame type, found
// in one table. Each reads its own frame's payload and nothing past it; a
// frame cut short, or of a type the table does not hold, is skipped and the
// next one decoded.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "pelk/pelk_client.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_log.h"
#include "pelk/pelk_wire.h"

namespace pelk {

namespace {

// True when the block's first byte is nonzero; DecodeSessionData passes a by-date codec block on
// only when this holds, and null otherwise.
bool HasCodecName(const BYTE* block) { return block[0] != 0; }

}  // namespace

// Finds a frame type's decoder by a linear search of a static table. Several types share one
// decoder (DecodeSessionData and DecodeSessionEnd), which then branch on the type they are given.
// A type that is not listed yields null, and Dispatch skips that frame.
Client::FrameDecoder Client::DecoderOf(uint16_t type) {
  struct Entry {
    uint16_t type;
    FrameDecoder decode;
  };
  // To handle a new frame type, add an entry here and declare its decoder in the class; a type
  // listed twice would only ever reach its first entry, because the search stops at the first
  // match.
  static constexpr Entry kDecoders[] = {
      {kPing, &Client::DecodePing},
      {kDeviceList, &Client::DecodeDeviceList},
      {kVideoAnswer, &Client::DecodeVideoAnswer},
      {kVideoFrame, &Client::DecodeVideoFrame},
      {kSessionOpened, &Client::DecodeSessionOpened},
      {kSearchResult, &Client::DecodeSearchResult},
      {kSearchDateResult, &Client::DecodeSearchDateResult},
      {kReplayStartResult, &Client::DecodeReplayStartResult},
      {kReplayData, &Client::DecodeSessionData},
      {kReplayEnd, &Client::DecodeSessionEnd},
      {kByDateData, &Client::DecodeSessionData},
      {kByDateEnd, &Client::DecodeSessionEnd},
      {kDownloadStartResult, &Client::DecodeDownloadStartResult},
      {kDownloadData, &Client::DecodeSessionData},
      {kDownloadEnd, &Client::DecodeSessionEnd},
      {kPresetList, &Client::DecodePresetList},
      {kDeviceState, &Client::DecodeDeviceState},
      {kDeviceListChanged, &Client::DecodeDeviceListChanged},
      {kAlarm, &Client::DecodeAlarm},
      {kServerStopping, &Client::DecodeServerStopping},
  };
  const auto found = std::find_if(std::begin(kDecoders), std::end(kDecoders),
                                  [type](const Entry& entry) { return entry.type == type; });
  return found == std::end(kDecoders) ? nullptr : found->decode;
}

// Looks up the decoder and calls it through the member pointer with a reader over just this
// frame's payload. An unknown type is logged and dropped, so the link keeps reading the frames
// after it.
void Client::Dispatch(LONG login, uint16_t type, const uint8_t* payload, size_t length) {
  const FrameDecoder decode = DecoderOf(type);
  if (!decode) {
    qCWarning(lcPelk) << "relay server sent a frame of unknown type" << type << "; skipped";
    return;
  }
  // The decoder also gets the frame type, which the shared decoders need to tell replay, by-date
  // and download frames apart.
  PayloadReader reader(payload, length);
  (this->*decode)(login, type, reader);
}

// Copies the session out under mutex_, so callers can use the copy and call back into the program
// after the lock is released. Data frames pass erase=false and end frames pass erase=true.
bool Client::TakeSession(LONG login, DWORD word, Session* out, bool erase) {
  std::lock_guard<std::mutex> lock(mutex_);
  LoginState* state = Find(login);
  if (!state) return false;
  auto found = state->sessions.find(word);
  if (found == state->sessions.end()) return false;
  *out = found->second;
  if (erase) state->sessions.erase(found);
  return true;
}

void Client::DecodePing(LONG, uint16_t, PayloadReader&) {}

// Answers a device-list request with the request id, a status, an entry count, and then exactly
// count fixed-size entries.
void Client::DecodeDeviceList(LONG login, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  const uint32_t rid = reader.U32();
  const uint32_t status = reader.U32();
  const uint32_t count = reader.U32();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pending request is erased before the checks below, so a malformed or refused answer
    // still clears it.
    if (LoginState* state = Find(login)) state->pending.erase(rid);
  }
  // The || checks run in order, so count is already at most kMaxListEntries when it is multiplied.
  // For example, with count 3 the rest of the payload must be exactly 3 * sizeof(RelayDeviceEntry)
  // bytes; any extra or missing byte rejects the whole list.
  if (!reader.Ok() || count > kMaxListEntries || reader.Remaining() != count * sizeof(RelayDeviceEntry)) {
    qCWarning(lcPelk) << "relay server sent a malformed device list; ignored";
    return;
  }
  if (status != PELK_STATUS_ANSWER) {
    qCWarning(lcPelk) << "relay server refused its device list";
    return;
  }
  // The record and its array come from the engine's RecordStore and are handed to the program with
  // the post.
  auto* record = records.NewRecord<RelayDeviceListRecord>();
  record->pList = records.NewArray<RelayDeviceEntry>(count);
  record->dwCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    RelayDeviceEntry& entry = record->pList[i];
    // Each entry is copied whole, then its text fields are terminated so the receiver never reads
    // past a fixed field.
    reader.Record(&entry);
    Terminate(entry.IPAddr);
    Terminate(entry.DevName);
    Terminate(entry.DevSN);
    Terminate(entry.MACAddr);
  }
  engine_.Post(WM_RELAY_DEVICE_LIST, record, login, record->pList);
}

// Reads the status word and the fixed answer block; if the block is cut short, nothing is posted.
void Client::DecodeVideoAnswer(LONG login, uint16_t, PayloadReader& reader) {
  const uint32_t status = reader.U32();
  RelayVideoAnswer answer;
  if (!reader.Bytes(&answer, PELK_VIDEO_ANSWER_SIZE)) return;
  Terminate(answer.szDevKey);
  // dwRefusal is set even on success; receivers should read it only when the status is not an
  // answer.
  answer.dwRefusal = PELK_REFUSED_BY_SERVER;
  if (status != PELK_STATUS_ANSWER) {
    // On a refusal, the codec parameters are cleared so no stale values reach the program.
    std::memset(answer.AudioParam, 0, sizeof answer.AudioParam);
    std::memset(answer.VideoParam, 0, sizeof answer.VideoParam);
    // An older server says no more than that it refused.
    if (reader.Remaining() >= 4 && reader.U32() == PELK_REFUSED_VIDEO_LIMIT) {
      answer.dwRefusal = PELK_REFUSED_VIDEO_LIMIT;
    }
  }
  auto* record = engine_.Records().NewRecord<RelayVideoAnswer>();
  *record = answer;
  engine_.Post(WM_RELAY_CHANNEL_NOTIFY, record, login);
}

// Fields are read one after another without checks; the single Ok test afterwards catches a cut
// frame, and a frame with no media bytes is dropped.
void Client::DecodeVideoFrame(LONG login, uint16_t, PayloadReader& reader) {
  char key[PELK_KEY_SIZE];
  reader.FixedText(key, sizeof key);
  const DWORD stream = reader.U32();
  const DWORD channel = reader.U32();
  const LONG kind = reader.I32();
  RelayFrameInfo info;
  reader.Record(&info);
  size_t dataLength = 0;
  const uint8_t* data = reader.Rest(&dataLength);
  if (!reader.Ok() || dataLength == 0) return;
  engine_.RealData().Dispatch(login, key, stream, channel, kind, data, static_cast<LONG>(dataLength), &info);
}

// Turns a pending request into a session under the server's session word. If the server never had
// the request id, or the login is gone, the frame is ignored.
void Client::DecodeSessionOpened(LONG login, uint16_t, PayloadReader& reader) {
  const uint32_t rid = reader.U32();
  const DWORD handle = reader.U32();
  const DWORD word = reader.U32();
  if (!reader.Ok()) return;
  bool stopped = false;
  Kind kind = Kind::kReplay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginState* current = Find(login);
    if (!current) return;
    LoginState& state = *current;
    auto found = state.pending.find(rid);
    if (found == state.pending.end()) return;
    const Pending& pending = found->second;
    kind = pending.kind;
    stopped = pending.stopped;
    // A request that was stopped while it was pending is not stored as a session; it is closed
    // right away below.
    if (!stopped) {
      state.sessions[word] =
          Session{pending.kind, rid, pending.key, pending.stream, pending.channel, pending.path, handle, 0};
    }
    state.pending.erase(found);
  }
  // The stop frame is built and sent after the lock is released. Downloads send only the word,
  // while replay and by-date sessions send the word, kCtrlCode and the value 5 as a control.
  if (stopped) {
    const uint16_t stopType = kind == Kind::kDownload ? kDownloadStop
                              : kind == Kind::kByDate ? kByDateCtrl
                                                      : kReplayCtrl;
    FrameBuilder frame(stopType);
    frame.U32(word);
    if (stopType != kDownloadStop) frame.U32(kCtrlCode).U32(5);
    Send(login, frame.Finish());
  }
}

// Finds the device key through the pending search id and ends that search. An id that is not
// pending is dropped without a post.
void Client::DecodeSearchResult(LONG login, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  const uint32_t searchId = reader.U32();
  const uint32_t status = reader.U32();
  const uint32_t count = reader.U32();
  size_t textLength = 0;
  const uint8_t* text = reader.Rest(&textLength);
  if (!reader.Ok()) return;
  std::string key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginState* current = Find(login);
    if (!current) return;
    LoginState& state = *current;
    auto found = state.pending.find(searchId);
    if (found == state.pending.end()) return;
    key = found->second.key;
    state.pending.erase(found);
  }
  auto* record = records.NewRecord<RelayReplaySearchResult>();
  CopyText(record->szDevKey, key.c_str());
  record->dwSearchId = searchId;
  // Count and total are reported only for an answered search, and are 0 otherwise.
  record->dwCount = record->dwTotal = status == PELK_STATUS_ANSWER ? count : 0;
  record->dwStatus = status;
  if (status == PELK_STATUS_ANSWER && textLength > 0) {
    // The text is cut at its first NUL within the payload, so any padding after it is not kept.
    record->pText =
        records.NewText(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), textLength));
  }
  engine_.Post(WM_RELAY_REPLAY_SEARCH_RESULT, record, login, record->pText);
}

// All fields are read before the lock, but Ok is tested only afterwards. A cut frame therefore
// still ends its pending request, yet posts nothing.
void Client::DecodeSearchDateResult(LONG login, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  const uint32_t rid = reader.U32();
  const uint32_t status = reader.U32();
  RelaySearchByDateResult result;
  result.dwChannel = reader.U32();
  result.dwYear = reader.U32();
  result.dwMonth = reader.U32();
  result.dwDay = reader.U32();
  char map[PELK_DAY_MAP_SIZE];
  reader.Bytes(map, sizeof map);
  std::string key;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginState* current = Find(login);
    if (!current) return;
    LoginState& state = *current;
    auto found = state.pending.find(rid);
    if (found != state.pending.end()) {
      key = found->second.key;
      known = true;
      state.pending.erase(found);
    }
  }
  if (!reader.Ok() || !known) return;
  auto* record = records.NewRecord<RelaySearchByDateResult>();
  *record = result;
  CopyText(record->szDevKey, key.c_str());
  // The day map is attached only to an answered search, up to its first NUL or its full fixed
  // size.
  if (status == PELK_STATUS_ANSWER) record->pDayMap = records.NewText(map, strnlen(map, sizeof map));
  engine_.Post(WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT, record, login, record->pDayMap);
}

// Matches the result to the session that DecodeSessionOpened made, by both its word and its
// request id; a stale or foreign result is dropped.
void Client::DecodeReplayStartResult(LONG login, uint16_t, PayloadReader& reader) {
  const uint32_t rid = reader.U32();
  const uint32_t status = reader.U32();
  const DWORD handle = reader.U32();
  const DWORD word = reader.U32();
  const DWORD seconds = reader.U32();
  RelayReplayStartResult result;
  reader.Bytes(result.AudioParam, sizeof result.AudioParam);
  reader.Bytes(result.VideoParam, sizeof result.VideoParam);
  reader.FixedText(result.szPath, sizeof result.szPath);
  if (!reader.Ok()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginState* current = Find(login);
    if (!current) return;
    LoginState& state = *current;
    auto found = state.sessions.find(word);
    if (found == state.sessions.end() || found->second.rid != rid) return;
    CopyText(result.session.szDevKey, found->second.key.c_str());
    // A refused start erases the session, so later data frames under that word find no session and
    // are dropped.
    if (status != PELK_STATUS_ANSWER) state.sessions.erase(found);
  }
  // The session pair the program gets back is the server's handle word and the session word, the
  // same pair ReplayControl takes.
  result.session.dwSession1 = handle;
  result.session.dwSession2 = word;
  result.dwStatus = status;
  result.dwSeconds = seconds;
  auto* record = engine_.Records().NewRecord<RelayReplayStartResult>();
  *record = result;
  engine_.Post(WM_RELAY_REPLAY_START_RESULT, record, login);
}

// Each data frame begins with the session word; the session is looked up without erasing it. Every
// branch also checks that the session's kind matches the frame type, so data of the wrong kind is
// dropped.
void Client::DecodeSessionData(LONG login, uint16_t type, PayloadReader& reader) {
  const DWORD word = reader.U32();
  Session session;
  if (!reader.Ok() || !TakeSession(login, word, &session, false)) return;
  const EngineCallbacks callbacks = engine_.Callbacks();
  if (type == kDownloadData) {
    const uint64_t offset = reader.U64();
    const uint64_t size = reader.U64();
    size_t dataLength = 0;
    const uint8_t* data = reader.Rest(&dataLength);
    if (!reader.Ok() || session.kind != Kind::kDownload || !callbacks.download) return;
    // Progress is the chunk's end offset. For example, offset 4096 with 1024 bytes gives 5120,
    // split into low and high words with the total size from the frame.
    const uint64_t received = offset + dataLength;
    callbacks.download(login, session.key.c_str(), session.stream, session.channel, 1, data,
                       static_cast<LONG>(dataLength), PelkLow(received), PelkHigh(received), PelkLow(size),
                       PelkHigh(size), session.path.c_str(), callbacks.downloadContext);
    return;
  }
  // Replay and by-date frames both carry a media kind and frame info before their own fields.
  const LONG kind = reader.I32();
  RelayFrameInfo info;
  reader.Record(&info);
  if (type == kReplayData) {
    size_t dataLength = 0;
    const uint8_t* data = reader.Rest(&dataLength);
    if (!reader.Ok() || session.kind != Kind::kReplay || !callbacks.realReplay) return;
    callbacks.realReplay(login, session.key.c_str(), session.handle, word, kind, data, static_cast<LONG>(dataLength),
                         &info, session.path.c_str(), callbacks.realReplayContext);
    return;
  }
  // By-date frames add a first-frame flag, a seconds value and a start value. The two codec blocks
  // follow only when the flag is set; otherwise they stay zeroed and null is passed for them.
  const uint32_t first = reader.U32();
  const LONG seconds = reader.I32();
  const DWORD start = reader.U32();
  BYTE video[PELK_VIDEO_PARAM_SIZE] = {};
  BYTE audio[PELK_AUDIO_PARAM_SIZE] = {};
  if (first) {
    reader.Bytes(video, sizeof video);
    reader.Bytes(audio, sizeof audio);
  }
  size_t dataLength = 0;
  const uint8_t* data = reader.Rest(&dataLength);
  if (!reader.Ok() || session.kind != Kind::kByDate || !callbacks.replayByDate) return;
  // The callback gets 0 in place of a stream for by-date sessions.
  callbacks.replayByDate(login, session.key.c_str(), 0, session.channel, kind, data, static_cast<LONG>(dataLength),
                         &info, first && HasCodecName(video) ? video : nullptr,
                         first && HasCodecName(audio) ? audio : nullptr, first ? 1 : 0, seconds, start,
                         callbacks.replayByDateContext);
}

// The session is erased before the type is compared with its kind, so an end frame of the wrong
// type removes the session without any notice.
void Client::DecodeSessionEnd(LONG login, uint16_t type, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  const DWORD word = reader.U32();
  Session session;
  if (!reader.Ok() || !TakeSession(login, word, &session, true)) return;
  if (type == kReplayEnd && session.kind == Kind::kReplay) {
    auto* record = records.NewRecord<RelayReplayEndRecord>();
    CopyText(record->session.szDevKey, session.key.c_str());
    record->session.dwSession1 = session.handle;
    record->session.dwSession2 = word;
    CopyText(record->szPath, session.path.c_str());
    engine_.Post(WM_RELAY_REPLAY_DATA_NOTIFY, record, login);
  } else if (type == kByDateEnd && session.kind == Kind::kByDate) {
    auto* record = records.NewRecord<RelayByDateEndRecord>();
    CopyText(record->szDevKey, session.key.c_str());
    record->dwChannel = session.channel;
    engine_.Post(WM_RELAY_REPLAY_BY_DATE_NOTIFY, record, login);
  } else if (type == kDownloadEnd && session.kind == Kind::kDownload) {
    auto* record = records.NewRecord<RelayDownloadRecord>();
    CopyText(record->szDevKey, session.key.c_str());
    record->dwStream = session.stream;
    record->dwChannel = session.channel;
    CopyText(record->szPath, session.path.c_str());
    // The size reported is the one DecodeDownloadStartResult stored in the session, and stays 0 if
    // no start result came.
    record->dwSizeLow = PelkLow(session.size);
    record->dwSizeHigh = PelkHigh(session.size);
    engine_.Post(WM_RELAY_DOWNLOAD_NOTIFY, record, login);
  }
}

// Sessions are keyed by their word, but this result carries only the request id, so the sessions
// are scanned for the download with that id.
void Client::DecodeDownloadStartResult(LONG login, uint16_t, PayloadReader& reader) {
  const uint32_t rid = reader.U32();
  const uint32_t status = reader.U32();
  const uint64_t size = reader.U64();
  if (!reader.Ok()) return;
  Session session;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginState* current = Find(login);
    if (!current) return;
    LoginState& state = *current;
    for (auto it = state.sessions.begin(); it != state.sessions.end(); ++it) {
      if (it->second.kind != Kind::kDownload || it->second.rid != rid) continue;
      // The size is stored in the session so the later end record can report it.
      it->second.size = size;
      session = it->second;
      found = true;
      // A refused download erases its session; the loop breaks right away, so the erased iterator
      // is never advanced.
      if (status != PELK_STATUS_ANSWER) state.sessions.erase(it);
      break;
    }
  }
  if (!found) return;
  auto* record = engine_.Records().NewRecord<RelayDownloadRecord>();
  CopyText(record->szDevKey, session.key.c_str());
  record->dwStream = session.stream;
  record->dwChannel = session.channel;
  CopyText(record->szPath, session.path.c_str());
  record->dwStatus = status;
  record->dwSizeLow = PelkLow(size);
  record->dwSizeHigh = PelkHigh(size);
  engine_.Post(WM_RELAY_DOWNLOAD_FREE, record, login);
}

// The record is allocated before parsing and is deleted if the frame is cut short.
void Client::DecodePresetList(LONG login, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  auto* record = records.NewRecord<RelayPresetListAnswer>();
  reader.FixedText(record->szDevKey, sizeof record->szDevKey);
  record->dwChannel = reader.U32();
  size_t textLength = 0;
  const uint8_t* text = reader.Rest(&textLength);
  if (!reader.Ok()) {
    records.Delete(record, PELK_DELETE_RECORD);
    return;
  }
  // At most sizeof szText - 1 bytes are copied, so the last byte of szText is never written and
  // longer text is cut.
  std::memcpy(record->szText, text, std::min(textLength, sizeof record->szText - 1));
  engine_.Post(WM_RELAY_PRESET_LIST_ANSWER, record, login);
}

// The device state goes in the post's third argument, where other decoders put the login.
void Client::DecodeDeviceState(LONG, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  auto* record = records.NewRecord<RelayDeviceStateRecord>();
  reader.FixedText(record->szDevKey, sizeof record->szDevKey);
  record->dwChannel = reader.U32();
  const LONG state = reader.I32();
  if (!reader.Ok()) {
    records.Delete(record, PELK_DELETE_RECORD);
    return;
  }
  engine_.Post(WM_RELAY_DEVICE_STATE, record, state);
}

// Carries no payload; the program is told only which login's list changed.
void Client::DecodeDeviceListChanged(LONG login, uint16_t, PayloadReader&) {
  engine_.PostPlain(WM_RELAY_DEVICE_LIST_CHANGED, 0, login);
}

// Reads the key record and the alarm record into two records that go out with one plain post.
void Client::DecodeAlarm(LONG, uint16_t, PayloadReader& reader) {
  RecordStore& records = engine_.Records();
  auto* keyRecord = records.NewRecord<RelayAlarmKeyRecord>();
  auto* alarm = records.NewRecord<RelayAlarmRecord>();
  reader.FixedText(keyRecord->szDevKey, sizeof keyRecord->szDevKey);
  keyRecord->dwChannel = reader.U32();
  reader.Record(alarm);
  // Only when reading or posting fails are both records deleted here; after a successful post they
  // belong to the receiver.
  if (!reader.Ok() ||
      !engine_.PostPlain(WM_RELAY_ALARM, reinterpret_cast<WPARAM>(keyRecord), reinterpret_cast<LPARAM>(alarm))) {
    records.Delete(keyRecord, PELK_DELETE_RECORD);
    records.Delete(alarm, PELK_DELETE_RECORD);
  }
}

// Reads no payload; it only sets the flag under mutex_, and only if the login still exists.
void Client::DecodeServerStopping(LONG login, uint16_t, PayloadReader&) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (LoginState* state = Find(login)) state->serverStopping = true;
}

}  // namespace pelk
