/*
 * Keeps one stream's parameter blocks, clocks, pre-record buffer and recordings, and turns each
 * fed frame into writes to the recordings' files. Input stamps and classes a frame, adds it to the
 * buffer and passes it through Feed to every recording. Begin can first replay the buffer into a
 * new recording. Feed opens a file only at a video key frame, through OpenFile; EndFile closes it
 * when the file is full or a write fails, and the recording then waits for a later key frame.
 * Failures and finished ids collect in lists that the control takes after each frame.
 */
#include "clipta/clipta_stream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "clipta/record_media.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "streva/media_blocks.h"

namespace {

// Gives the length of one audio frame, used when the frame has no usable stamp. AAC counts 1024
// samples, e.g. 128 ms at 8000 Hz. Other codecs count one byte per sample per channel: 320 bytes,
// one channel, 8000 Hz gives 40 ms. The result is 40 ms when the rate or the channel count is
// zero.
double AudioIntervalMs(const AudioParamBlock& audio, size_t length) {
  if (audio.dwSampleRate == 0 || audio.byChannels == 0) return 40.0;
  if (audio.wCodec == kAudioCodecAac) return 1024.0 * 1000.0 / audio.dwSampleRate;
  return static_cast<double>(length) / audio.byChannels * 1000.0 / audio.dwSampleRate;
}

}  // namespace

bool CliptaStream::SetVideo(const VideoParamBlock& block) {
  if (mediablocks::VideoCodecId(block) == AV_CODEC_ID_NONE) return false;
  // Frames of earlier parameters cannot open a file described by the new ones, so a block that
  // differs byte for byte empties the buffer.
  if (std::memcmp(&video_, &block, sizeof(block)) != 0) {
    // Frames of other parameters cannot start a file of these.
    buffer_.clear();
    bufferBytes_ = 0;
  }
  video_ = block;
  return true;
}

void CliptaStream::SetPreRecord(long seconds) {
  preSeconds_ = seconds > 0 ? seconds : 0;
  if (preSeconds_ == 0) {
    buffer_.clear();
    bufferBytes_ = 0;
  }
}

void CliptaStream::Input(bool video, const uint8_t* data, size_t length, const FrameHeader* header) {
  ClipFrame frame;
  frame.video = video;
  if (video) {
    // A frame counts as key when its header flags it or when its bitstream shows one, so frames
    // without a header are still classed.
    frame.key = (header && (header->dwFlags & kFrameFlagKey)) ||
                mediablocks::IsKeyFrame(mediablocks::VideoCodecId(video_), data, length);
    // A frame without a usable stamp advances one interval, e.g. 40 ms at 25 frames per second.
    frame.timeMs = videoClock_.Next(header, 1000.0 / mediablocks::FrameRate(video_));
  } else {
    // Every audio frame counts as key, so only video key frames can open files.
    frame.key = true;
    frame.timeMs = audioClock_.Next(header, AudioIntervalMs(audio_, length));
  }
  // The bytes are copied once and shared by the buffer and every recording.
  frame.data = std::make_shared<const std::vector<uint8_t>>(data, data + length);

  // The buffer starts only at a video key frame, so its front is always one that a recording can
  // begin with.
  if (preSeconds_ > 0 && (!buffer_.empty() || (video && frame.key))) {
    buffer_.push_back(frame);
    bufferBytes_ += length;
    TrimBuffer();
  }
  // The newest video stream time, used for audio frames too; OpenFile turns stream time into
  // wall-clock time with it.
  const double nowMs = videoClock_.Last();
  for (auto it = recordings_.begin(); it != recordings_.end();) {
    Recording& recording = *it->second;
    Feed(recording, frame, nowMs);
    // Only a video frame ends a recording: with a start at 5000 ms and 60 s duration, the first
    // video frame at 65000 ms or later is written and then ends it.
    if (video && frame.timeMs >= recording.endMs) {
      finished_.push_back(it->first);
      it = recordings_.erase(it);  // closes the file
    } else {
      ++it;
    }
  }
}

// Keeps the buffer starting at the last key frame at or before newest - seconds.
void CliptaStream::TrimBuffer() {
  // With 5 s and the newest frame at 12000 ms, the limit is 7000; of key frames at 0, 4000 and
  // 8000, the one at 4000 becomes the front, which keeps at least 5 s.
  const double limit = buffer_.back().timeMs - preSeconds_ * 1000.0;
  size_t cut = 0;
  for (size_t i = 1; i < buffer_.size(); ++i) {
    const ClipFrame& frame = buffer_[i];
    if (frame.video && frame.key && frame.timeMs <= limit) cut = i;
    if (frame.video && frame.timeMs > limit) break;
  }
  // Over the byte bound, the cut moves forward one key frame at a time and stops when no later key
  // frame is left, so the newest group stays.
  while (bufferBytes_ > kMaxBufferBytes && cut + 1 < buffer_.size()) {
    // Over the byte bound: go on to the next key frame.
    size_t next = cut + 1;
    while (next < buffer_.size() && !(buffer_[next].video && buffer_[next].key)) ++next;
    if (next >= buffer_.size()) break;
    for (size_t i = cut; i < next; ++i) bufferBytes_ -= buffer_[i].data->size();
    cut = next;
  }
  for (size_t i = 0; i < cut; ++i) {
    bufferBytes_ -= buffer_.front().data->size();
    buffer_.pop_front();
  }
}

bool CliptaStream::Begin(long fileId, const std::string& ansiFolder, long preSeconds, long durationSeconds,
                         long fileLengthSeconds, long kind) {
  if (durationSeconds < 1 || fileLengthSeconds < 1 || !HasVideo()) return false;
  auto recording = std::make_unique<Recording>();
  recording->fileId = fileId;
  recording->folder = ansiFolder;
  recording->kind = kind;
  // The duration is measured from the newest video frame's stream time, not from the first frame
  // written.
  const double nowMs = videoClock_.Last();
  recording->startMs = nowMs;
  recording->endMs = nowMs + durationSeconds * 1000.0;
  recording->fileLengthMs = fileLengthSeconds * 1000.0;
  Recording& r = *recording;
  // r keeps a reference to the recording after the pointer moves into the map.
  recordings_[fileId] = std::move(recording);
  if (preSeconds > 0 && !buffer_.empty()) {
    // Replay starts at the last video key frame at or before newest minus preSeconds, else at the
    // buffer's front. With 3 s, newest 12000 and key frames at 4000 and 8000, the limit is 9000
    // and replay starts at 8000.
    const double limit = buffer_.back().timeMs - preSeconds * 1000.0;
    size_t start = 0;
    for (size_t i = 0; i < buffer_.size(); ++i) {
      if (buffer_[i].video && buffer_[i].key && buffer_[i].timeMs <= limit) start = i;
    }
    // Without replay, waitingKey, which starts true, keeps the recording idle until the next video
    // key frame.
    for (size_t i = start; i < buffer_.size(); ++i) Feed(r, buffer_[i], nowMs);
  }
  return true;
}

// Erasing destroys the writer, which closes the file; a stopped recording is not added to
// Finished.
bool CliptaStream::Stop(long fileId) { return recordings_.erase(fileId) > 0; }

std::vector<ClipFailure> CliptaStream::Failures() {
  std::vector<ClipFailure> failures;
  // Swapping hands the list over and empties it, so each failure is reported once.
  failures.swap(failures_);
  return failures;
}

std::vector<long> CliptaStream::Finished() {
  std::vector<long> finished;
  finished.swap(finished_);
  return finished;
}

std::string CliptaStream::CurrentPath(long fileId) const {
  auto it = recordings_.find(fileId);
  if (it == recordings_.end() || !it->second->writer.IsOpen()) return {};
  return it->second->writer.Path();
}

void CliptaStream::Feed(Recording& recording, const ClipFrame& frame, double nowMs) {
  // A new file is due while waiting for a key frame, once the file's length in stream time is
  // reached, or when the frame plus room for the headers put before key frames no longer fits.
  const bool newFile = recording.waitingKey || frame.timeMs - recording.fileStartMs >= recording.fileLengthMs ||
                       !recording.writer.Fits(frame.data->size() + sizeof(video_.byExtra));
  if (frame.video && frame.key && newFile) {
    // After a failure, earlier key frames are skipped: a failure at 30000 ms opens no file before
    // 40000 ms.
    if (recording.waitingKey && frame.timeMs < recording.retryAfterMs) return;
    if (!OpenFile(recording, frame.timeMs, nowMs)) return;
  }
  // While no file is open, every frame, audio included, is dropped.
  if (recording.waitingKey) return;
  bool written = true;
  if (frame.video) {
    // For key frames VideoChunk returns the frame with its stream headers in front, using scratch_
    // as working space.
    size_t length = 0;
    const uint8_t* chunk =
        recordmedia::VideoChunk(video_, frame.key, frame.data->data(), frame.data->size(), scratch_, &length);
    if (!recording.writer.Fits(length)) {
      // Only a key frame can begin the next file.
      EndFile(recording, -1);
      return;
    }
    written = recording.writer.WriteVideo(chunk, length, frame.key, frame.timeMs);
  } else if (audio_.dwValid) {
    written = recording.writer.WriteAudio(frame.data->data(), frame.data->size(), frame.timeMs);
  }
  // A failure the writer reports is sent as a failed write and ends the file with the retry pause.
  if (!written && recording.writer.Failed()) {
    failures_.push_back({recording.fileId, recording.writer.Error(), false});
    recording.failed = true;
    EndFile(recording, frame.timeMs);
  }
}

// Closes the current file; the recording goes on with a new file at a later
// key frame (after the retry pause when frameMs >= 0).
void CliptaStream::EndFile(Recording& recording, double frameMs) {
  recording.writer.Close();
  recording.waitingKey = true;
  // With -1 (a full file) the earlier retry time stays; it has already passed, so the next key
  // frame may open a file.
  if (frameMs >= 0) recording.retryAfterMs = frameMs + kRetryMs;
}

bool CliptaStream::OpenFile(Recording& recording, double firstFrameMs, double nowMs) {
  recording.writer.Close();
  // Set first, so every failure below leaves the recording waiting for a later key frame.
  recording.waitingKey = true;
  // Local time of the first frame.
  time_t start = time(nullptr) - static_cast<time_t>((nowMs - firstFrameMs) / 1000.0);
  struct tm local {};
  localtime_r(&start, &local);
  char stamp[16];
  std::snprintf(stamp, sizeof(stamp), "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  const bool withAudio = audio_.dwValid != 0;
  // With audio, sub stream and a start at 09:05:03, the name is 090503-av2.avi.
  std::string tail = std::string(withAudio ? "-av" : "-vv") + std::to_string(recording.kind) + ".avi";
  // The folder may have gone since the recording began: it is made again when
  // its parent is still there (a folder removed by hand), not when more is
  // gone (a disk taken away, whose place must not be filled on another disk).
  if (!FolderOrParentRemade(recording.folder)) {
    failures_.push_back({recording.fileId, ENOENT, true});
    recording.failed = true;
    recording.retryAfterMs = firstFrameMs + kRetryMs;
    return false;
  }
  std::string name = recording.folder + stamp + tail;
  // A taken name gets -1, -2 and so on before the tail, up to -999.
  for (int n = 1; fileapi::NameTaken(name) && n < 1000; ++n) {
    name = recording.folder + stamp + "-" + std::to_string(n) + tail;
  }
  if (!recording.writer.Open(paths::NativePath(name), recordmedia::Describe(video_, withAudio ? &audio_ : nullptr))) {
    failures_.push_back({recording.fileId, recording.writer.Error(), true});
    recording.failed = true;
    recording.retryAfterMs = firstFrameMs + kRetryMs;
    return false;
  }
  // Reported as resumed, with error 0, only when an earlier file or open had failed.
  if (recording.failed) failures_.push_back({recording.fileId, 0, false, true});
  recording.failed = false;
  recording.waitingKey = false;
  // File length counts from this frame's stream time.
  recording.fileStartMs = firstFrameMs;
  return true;
}

bool FolderOrParentRemade(const std::string& folder) {
  std::string path = folder;
  while (paths::EndsWithSeparator(path)) path.pop_back();
  if (fileapi::IsDirectory(path)) return true;
  const size_t cut = paths::LastSeparator(path);
  // Only the last level is made, and only in an existing parent; a missing parent, or a separator
  // only at the start, gives false.
  if (cut == std::string::npos || cut == 0 || !fileapi::IsDirectory(path.substr(0, cut))) return false;
  return fileapi::MakeDirectory(path);
}

std::string MakeRecordFolders(const std::string& folder) {
  // An empty folder gives an empty result.
  if (folder.empty()) return {};
  // Every separator becomes '\\' ('/' is never a byte of a GBK character; a
  // second byte 0x5C is no separator) and ends a level that is made.
  std::string path = folder;
  std::vector<size_t> cuts = paths::SeparatorPositions(path);
  for (size_t at : cuts) path[at] = '\\';
  if (cuts.empty() || cuts.back() != path.size() - 1) {
    cuts.push_back(path.size());
    path += '\\';
  }
  size_t levelStart = 0;
  for (size_t at : cuts) {
    if (at > levelStart) {  // a level of its own, not a run of separators
      const std::string sofar = path.substr(0, at);
      // A drive such as D: is never made; the final check covers it through the full path.
      const bool isDrive = sofar.size() == 2 && sofar[1] == ':';
      if (!isDrive && !fileapi::IsDirectory(sofar) && !fileapi::MakeDirectory(sofar)) return {};
    }
    levelStart = at + 1;
  }
  // Extra backslashes at the end are cut until one remains.
  while (path.size() > 1 && path[path.size() - 2] == '\\' && path.back() == '\\' &&
         paths::EndsWithSeparator(path.substr(0, path.size() - 1))) {
    path.pop_back();
  }
  // The folder is returned only when it exists as a directory without its trailing backslash.
  return fileapi::IsDirectory(path.substr(0, path.size() - 1)) ? path : std::string();
}
