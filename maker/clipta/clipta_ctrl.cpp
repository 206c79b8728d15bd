/*
 * Routes the recorder's calls to CliptaStream objects by stream id or file id, all under one
 * mutex. BeginStream creates a stream and the parameter calls fill it. InputVideo and InputAudio
 * feed frames through Input. BeginRecordFile starts a recording and maps its file id back to its
 * stream in fileStreams_. After each fed frame, Input drops the file ids of recordings that ended
 * and passes the stream's failures to every advised sink, still under the lock.
 */
#include "clipta/clipta_ctrl.h"

#include <algorithm>
#include <cstring>

#include "clipta/clipta_stream.h"
#include "platform/files/file_api.h"
#include "streva/media_blocks.h"

CCliptaCtrl::CCliptaCtrl() = default;
CCliptaCtrl::~CCliptaCtrl() = default;

void CCliptaCtrl::Advise(ICliptaEvents* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null sinks and sinks already advised are ignored, so a sink gets each event once.
  if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void CCliptaCtrl::Unadvise(ICliptaEvents* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

long CCliptaCtrl::BeginStream(long streamId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& stream = streams_[streamId];
  // A second BeginStream keeps the existing stream, with its parameter blocks and buffer.
  if (!stream) stream = std::make_unique<CliptaStream>();
  return 0;
}

long CCliptaCtrl::EndStream(long streamId) {
  // Declared before the lock, so it is destroyed after the mutex is released: the stream and the
  // recordings it owns close their files outside the lock.
  std::unique_ptr<CliptaStream> stream;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  if (it == streams_.end()) return -1;
  stream = std::move(it->second);
  streams_.erase(it);
  // Every file id of this stream is dropped, so later StopRecordFile or CurrentFilePath calls with
  // them answer -1 or empty.
  for (auto f = fileStreams_.begin(); f != fileStreams_.end();) {
    f = f->second == streamId ? fileStreams_.erase(f) : std::next(f);
  }
  return 0;  // the stream's files are finished as it goes
}

long CCliptaCtrl::SetVideoParam(long streamId, const BYTE* block, long length) {
  VideoParamBlock video;
  // The block is parsed before the lock is taken; SetVideo also refuses an unknown codec, and the
  // stream then keeps its earlier block.
  if (!mediablocks::ReadVideoBlock(block, length, &video)) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  if (it == streams_.end()) return -1;
  return it->second->SetVideo(video) ? 0 : -1;
}

long CCliptaCtrl::SetAudioParam(long streamId, const BYTE* block, long length) {
  AudioParamBlock audio;
  // An audio block whose codec maps to no known codec is refused, and the stream keeps its earlier
  // audio block.
  if (!mediablocks::ReadAudioBlock(block, length, &audio) || mediablocks::AudioCodecId(audio) == AV_CODEC_ID_NONE) {
    return -1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  if (it == streams_.end()) return -1;
  it->second->SetAudio(audio);
  return 0;
}

long CCliptaCtrl::PreRecordSetup(long streamId, const CString&, long seconds, long, long) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  if (it == streams_.end()) return -1;
  // Negative seconds count as 0, which turns pre-recording off and drops the buffer.
  it->second->SetPreRecord(seconds);
  return 0;
}

long CCliptaCtrl::InputVideo(long streamId, const BYTE* data, long length, const BYTE* header, long headerLength) {
  return Input(streamId, true, data, length, header, headerLength);
}

long CCliptaCtrl::InputAudio(long streamId, const BYTE* data, long length, const BYTE* header, long headerLength) {
  return Input(streamId, false, data, length, header, headerLength);
}

long CCliptaCtrl::Input(long streamId, bool video, const BYTE* data, long length, const BYTE* header,
                        long headerLength) {
  if (!data || length < 1) return -1;
  FrameHeader frameHeader;
  // A header shorter than FrameHeader is ignored, and the frame is timed as if it had none.
  const bool hasHeader = header && headerLength >= static_cast<long>(sizeof(FrameHeader));
  if (hasHeader) std::memcpy(&frameHeader, header, sizeof(frameHeader));
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  // Frames are refused until a video block is accepted, because key-frame detection and the frame
  // interval depend on it.
  if (it == streams_.end() || !it->second->HasVideo()) return -1;
  it->second->Input(video, data, static_cast<size_t>(length), hasHeader ? &frameHeader : nullptr);
  // Recordings that reached their duration on this frame lose their file id here, so
  // StopRecordFile on them returns -1.
  for (long fileId : it->second->Finished()) fileStreams_.erase(fileId);
  for (const ClipFailure& failure : it->second->Failures()) {
    for (ICliptaEvents* sink : sinks_) {
      // Each failure goes to every sink: a resumption as OnEvent3 with 0, a file that could not be
      // created as OnEvent2, and a failed write as OnEvent1. The last two carry the negated error
      // number, e.g. 28 becomes -28.
      if (failure.resumed) {
        sink->OnEvent3(failure.fileId, 0);
      } else if (failure.opening) {
        sink->OnEvent2(failure.fileId, -failure.error);
      } else {
        sink->OnEvent1(failure.fileId, -failure.error);
      }
    }
  }
  return 0;
}

long CCliptaCtrl::BeginRecordFile(long streamId, const CString& folder, long preRecordSeconds, long durationSeconds,
                                  long fileLengthSeconds, long streamKind) {
  // Values are checked before the stream is looked up, so bad values give -3 even for an unknown
  // stream.
  if (durationSeconds < 1 || fileLengthSeconds < 1 || (streamKind != 1 && streamKind != 2)) return -3;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(streamId);
  if (it == streams_.end() || !it->second->HasVideo()) return -1;
  const std::string ansiFolder = MakeRecordFolders(folder);
  // The folder levels are made before an id is taken; a folder that cannot be made gives -2.
  if (ansiFolder.empty()) return -2;
  // Ids count up from 1 across all streams and are not reused.
  const long fileId = nextFileId_++;
  if (!it->second->Begin(fileId, ansiFolder, preRecordSeconds, durationSeconds, fileLengthSeconds, streamKind)) {
    return -3;
  }
  fileStreams_[fileId] = streamId;
  return fileId;
}

long CCliptaCtrl::StopRecordFile(long fileId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto f = fileStreams_.find(fileId);
  if (f == fileStreams_.end()) return -1;
  auto it = streams_.find(f->second);
  // The id is forgotten before Stop closes the recording's file, so a second stop of the same id
  // returns -1.
  fileStreams_.erase(f);
  if (it != streams_.end()) it->second->Stop(fileId);
  return 0;
}

std::string CCliptaCtrl::CurrentFilePath(long fileId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto f = fileStreams_.find(fileId);
  if (f == fileStreams_.end()) return {};
  auto it = streams_.find(f->second);
  // Empty also while a recording waits for a key frame with no file open.
  return it == streams_.end() ? std::string() : it->second->CurrentPath(fileId);
}
