/*
 * Drives one player in two ways. In the first, SetMediaParam opens the decoders and Input then
 * decodes frames pushed by the caller. In the second, OpenFile obtains a source from the
 * registered factory and starts FileLoop on its own thread, which reads, decodes and paces the
 * frames. The play state, seek request, stop flag and generation live under state_, and wake_ lets
 * control calls rouse the reading thread. Decoded pictures pass through ShowPicture, which drops
 * any picture decoded before the epoch was last advanced by ClearPicture. Events and sound go out
 * through output_ until Close detaches it.
 */
#include "morvik/morvik_playback.h"

#include <chrono>
#include <cstdio>

#include "morvik/morvik_media.h"

namespace {

// ReadFrame is given this as the buffer's capacity.
constexpr int kFrameBufferSize = 512000;   // the largest chunk a record file holds
// Counts consecutive zero-length reads only; any chunk with data resets the count.
constexpr int kMaxSkippedChunks = 100000;  // a file that only yields chunks to skip has ended

std::mutex g_factoryMutex;
MorvikFileSourceFactory g_factory;

// Returns a copy, so the factory itself is called outside g_factoryMutex.
MorvikFileSourceFactory Factory() {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  return g_factory;
}

// Any other factor leaves the speed as it was in Command.
bool ValidFactor(LONG value) { return value == 2 || value == 4 || value == 8 || value == 16 || value == 32; }

// Frames per second of playback at a speed.
double PlayRate(uint32_t frameRate, LONG speed) {
  // At 25 frames per second, speed 4 gives 100 frames per second and speed -2 gives 12.5; speeds
  // 1, 0 and -1 keep 25.
  if (speed > 1) return static_cast<double>(frameRate) * speed;
  if (speed < -1) return static_cast<double>(frameRate) / -speed;
  return frameRate;
}

}  // namespace

// OpenFile uses whatever factory is set at the moment it runs.
void Morvik_SetFileSourceFactory(MorvikFileSourceFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  g_factory = std::move(factory);
}

MorvikPlayback::~MorvikPlayback() { Close(); }

MorvikPlayback::State MorvikPlayback::Snapshot() const {
  std::lock_guard<std::mutex> lock(state_);
  return s_;
}

DecodedPicture MorvikPlayback::NewestPicture() const {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  return picture_;
}

// The picture is fetched under pictureMutex_, which is released before convertMutex_ is taken, so
// the two locks never nest.
QImage MorvikPlayback::LastPicture() const {
  const DecodedPicture picture = NewestPicture();
  if (!picture) return QImage();
  std::lock_guard<std::mutex> lock(convertMutex_);
  return scaler_.Convert(*picture, PictureSize(*picture));
}

void MorvikPlayback::SetOutput(MorvikOutput* output) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  // After Close, an output can no longer be attached.
  if (!outputClosed_) output_ = output;
}

// --- handing out ---

uint64_t MorvikPlayback::PictureEpoch() {
  // Read under outputMutex_, the same lock under which ClearPicture advances it.
  std::lock_guard<std::mutex> lock(outputMutex_);
  return epoch_;
}

void MorvikPlayback::SetView(const View& view) {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  // An unchanged view keeps the pictures already converted for it.
  if (view == view_) return;
  view_ = view;
  toPaint_.clear();  // made for the view before: the window converts the newest itself
}

bool MorvikPlayback::TakePictureToPaint(QImage* image, DecodedPicture* from, bool* more) {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  if (toPaint_.empty()) {
    *more = false;
    return false;
  }
  *image = std::move(toPaint_.front().image);
  *from = std::move(toPaint_.front().from);
  toPaint_.pop_front();
  *more = !toPaint_.empty();
  return true;
}

void MorvikPlayback::ShowPicture(DecodedPicture picture, uint64_t epoch) {
  View view;
  bool room = false;
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    view = view_;
    // With kPicturesToPaint (3) already waiting, this picture is stored but not converted.
    room = toPaint_.size() < kPicturesToPaint;
  }
  QImage converted;
  if (view.shown && room && !view.area.isEmpty()) {
    const QSize own = PictureSize(*picture);
    // The whole picture is scaled to the rectangle it fills in the area; a zoomed picture is kept
    // at its own size, and the window cuts the part from it.
    const QSize size = view.whole ? ShownRect(own, QRect(QPoint(0, 0), view.area), view.fill).size() : own;
    // Scaling happens outside outputMutex_ and pictureMutex_, so feeding threads and the window
    // only wait for each other during the brief hand-over below.
    std::lock_guard<std::mutex> lock(showScalerMutex_);
    converted = showScaler_.Convert(*picture, size);
  }
  std::lock_guard<std::mutex> lock(outputMutex_);
  // A Stop or Close that came after decoding began leaves the epoch changed, and the picture is
  // dropped.
  if (outputClosed_ || epoch != epoch_) return;
  {
    std::lock_guard<std::mutex> pictureLock(pictureMutex_);
    picture_ = std::move(picture);
    // Made for the view of the moment: a view changed meanwhile takes the newest instead.
    if (!converted.isNull() && view == view_) {
      // Another thread may have filled the queue since the room check, so the oldest picture gives
      // way.
      if (toPaint_.size() == kPicturesToPaint) toPaint_.pop_front();
      toPaint_.push_back({std::move(converted), picture_});
    }
  }
  // Only pictures that passed the epoch check are counted.
  picturesShown_.fetch_add(1, std::memory_order_relaxed);
  if (output_) output_->PictureReady();
}

void MorvikPlayback::ClearPicture() {
  std::lock_guard<std::mutex> lock(outputMutex_);
  // Advanced before the clearing, so a picture or sound of an older epoch that is still being
  // decoded is dropped afterwards.
  ++epoch_;
  {
    std::lock_guard<std::mutex> pictureLock(pictureMutex_);
    picture_.reset();
    toPaint_.clear();
  }
  if (output_) output_->PictureCleared();
}

void MorvikPlayback::Emit(LONG eventId, LONG a, LONG b, LONG c, const std::string& text) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  // The call runs under outputMutex_, so Close cannot detach the output while an event is being
  // handed out.
  if (output_) output_->Event(eventId, a, b, c, text);
}

void MorvikPlayback::EmitState(const State& state) {
  // The arguments are (play, factor, slowed): paused at speed -4 gives (2, 4, 1), stopped gives
  // play 0.
  const LONG play = !state.playing ? 0 : state.paused ? 2 : 1;
  const LONG factor = state.speed < 0 ? -state.speed : state.speed;
  Emit(kMorvikEventState, play, factor, state.speed < -1 ? 1 : 0);
}

void MorvikPlayback::ReportPosition(LONG second) {
  {
    std::lock_guard<std::mutex> lock(state_);
    // Reports only a change of second, and nothing after Close.
    if (s_.closed || second == s_.position) return;
    s_.position = second;
  }
  Emit(kMorvikEventNotify, kMorvikNotifyPosition, 0, 0, std::to_string(second));
}

// --- decoders ---

DecodedPicture MorvikPlayback::DecodeVideo(const BYTE* data, size_t length) {
  // Input, FileLoop and CloseDecoders all use the decoders; this lock keeps a decode from
  // overlapping a close.
  std::lock_guard<std::mutex> lock(decodeMutex_);
  DecodedPicture decoded;
  if (!video_.IsOpen() || !video_.Decode(data, length, &decoded)) return nullptr;
  return decoded;
}

void MorvikPlayback::CloseDecoders() {
  std::lock_guard<std::mutex> lock(decodeMutex_);
  video_.Close();
  audio_.Close();
}

LONG MorvikPlayback::SetMediaParam(const char* base64, LONG size, LONG kind) {
  if (kind != kMorvikMediaVideo && kind != kMorvikMediaAudio) return -1;
  {
    std::lock_guard<std::mutex> lock(state_);
    // Fed parameters are refused while a file plays.
    if (s_.closed || s_.file) return -1;
  }
  std::vector<uint8_t> block;
  if (!morvikmedia::DecodeParamText(base64, size, &block)) return -1;
  bool ok = false;
  if (kind == kMorvikMediaVideo) {
    morvikmedia::VideoFormat format;
    VideoParamBlock decoderBlock;
    if (morvikmedia::ReadVideoParam(block.data(), block.size(), &format) &&
        morvikmedia::ToDecoderBlock(format, &decoderBlock)) {
      std::lock_guard<std::mutex> lock(decodeMutex_);
      ok = video_.Open(decoderBlock);
    }
  } else {
    morvikmedia::AudioFormat format;
    AudioParamBlock decoderBlock;
    if (morvikmedia::ReadAudioParam(block.data(), block.size(), &format) &&
        morvikmedia::ToDecoderBlock(format, &decoderBlock)) {
      std::lock_guard<std::mutex> lock(decodeMutex_);
      ok = audio_.Open(decoderBlock);
    }
  }
  // A failed open clears the flag, so Input for that kind is refused until a later call succeeds.
  std::lock_guard<std::mutex> lock(state_);
  if (kind == kMorvikMediaVideo) {
    s_.videoSet = ok;
  } else {
    s_.audioSet = ok;
  }
  return ok ? 0 : -1;
}

// --- fed frames ---

LONG MorvikPlayback::Input(bool video, const BYTE* data, LONG length, const BYTE* header, LONG headerLength) {
  if (!data || length < 1) return -1;
  State state;
  {
    std::lock_guard<std::mutex> lock(state_);
    // Fed frames are refused while a file plays, and before SetMediaParam has opened the matching
    // decoder.
    if (s_.closed || s_.file) return -1;
    if (video ? !s_.videoSet : !s_.audioSet) return -1;
    state = s_;
  }
  // The epoch is taken before decoding, so a Stop during the decode discards this frame's output.
  const uint64_t epoch = PictureEpoch();
  if (video) {
    // Decoded even when not playing or paused; the picture is then thrown away.
    DecodedPicture picture = DecodeVideo(data, static_cast<size_t>(length));
    if (state.playing) {
      const double ms = morvikmedia::FrameTimeMs(header, headerLength);
      // A frame time of 65400 ms reports second 65.
      if (ms >= 0) ReportPosition(static_cast<LONG>(ms / 1000));
      if (picture && !state.paused) ShowPicture(std::move(picture), epoch);
    }
    return 0;
  }
  // Sound only at normal speed while playing and not paused. An option never set reads as 0, which
  // leaves sound on.
  if (!state.playing || state.paused || state.speed != 1 || state.options[kMorvikOptionSound] != 0) return 0;
  QByteArray pcm;
  int rate = 0;
  int channels = 0;
  {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (!audio_.IsOpen() || !audio_.Decode(data, static_cast<size_t>(length), &pcm)) return 0;
    rate = audio_.SampleRate();
    channels = audio_.Channels();
  }
  std::lock_guard<std::mutex> lock(outputMutex_);
  // Sound decoded before a Stop is not handed out.
  if (output_ && epoch == epoch_) output_->Sound(pcm, rate, channels);
  return 0;
}

LONG MorvikPlayback::Play() {
  State state;
  {
    std::lock_guard<std::mutex> lock(state_);
    if (s_.closed) return -1;
    s_.playing = true;
    s_.paused = false;
    state = s_;
  }
  // Rouses a reading thread that waits while paused.
  wake_.notify_all();
  EmitState(state);
  return 0;
}

// --- stopping ---

void MorvikPlayback::StopFile() {
  // Must not run on the reading thread itself, which it joins. The increased generation makes the
  // old thread exit even if it is just about to wait.
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(state_);
    fileStop_ = true;
    ++generation_;
    thread = std::move(fileThread_);
  }
  wake_.notify_all();
  // Joined without state_, because the thread needs state_ to see fileStop_ and return.
  if (thread.joinable()) thread.join();
  std::lock_guard<std::mutex> lock(state_);
  // Reset only after the join, so the next reading thread starts with no stop flag and no stale
  // seek.
  fileStop_ = false;
  seekTo_ = -1;
  s_.file = false;
}

LONG MorvikPlayback::Stop() {
  // fileControl_ keeps OpenFile and Stop from interleaving. The thread stops before the decoders
  // close, and the picture is cleared last.
  std::lock_guard<std::mutex> control(fileControl_);
  StopFile();
  CloseDecoders();
  ClearPicture();
  State state;
  {
    std::lock_guard<std::mutex> lock(state_);
    // A closed player still has its teardown above done, but it reports -1 and emits no state.
    if (s_.closed) return -1;
    s_.playing = false;
    s_.paused = false;
    s_.videoSet = false;
    s_.audioSet = false;
    s_.speed = 1;
    s_.runState = 0;
    s_.startPosition = -1;
    s_.position = -1;
    state = s_;
  }
  EmitState(state);
  return 0;
}

void MorvikPlayback::Close() {
  {
    // Detached first, so nothing reaches the window during the rest of the teardown or later.
    std::lock_guard<std::mutex> lock(outputMutex_);
    output_ = nullptr;
    outputClosed_ = true;
  }
  {
    std::lock_guard<std::mutex> lock(state_);
    s_.closed = true;
    s_.playing = false;
  }
  std::lock_guard<std::mutex> control(fileControl_);
  StopFile();
  CloseDecoders();
  std::lock_guard<std::mutex> pictureLock(pictureMutex_);
  picture_.reset();
  toPaint_.clear();
}

// --- files ---

LONG MorvikPlayback::OpenFile(const char* path) {
  if (!path || !*path) return -1;
  std::lock_guard<std::mutex> control(fileControl_);
  bool keepPicture = false;
  {
    std::lock_guard<std::mutex> lock(state_);
    if (s_.closed) return -1;
    // With the continuous option set, the last picture stays up while the next file opens.
    keepPicture = s_.options[kMorvikOptionContinuous] != 0;
  }
  StopFile();
  CloseDecoders();
  if (!keepPicture) ClearPicture();

  MorvikFileSourceFactory factory = Factory();
  // Without a registered factory there is no source, and the open fails.
  std::unique_ptr<IMorvikFileSource> source = factory ? factory() : nullptr;
  std::vector<BYTE> videoBlock;
  std::vector<BYTE> audioBlock;
  morvikmedia::VideoFormat videoFormat;
  VideoParamBlock videoDecoder;
  bool opened = source && source->Open(path);
  if (opened) {
    // A video block is required; a missing or unusable audio block only leaves the file without
    // sound.
    source->MediaInfo(&videoBlock, &audioBlock);
    opened = morvikmedia::ReadVideoParam(videoBlock.data(), videoBlock.size(), &videoFormat) &&
             morvikmedia::ToDecoderBlock(videoFormat, &videoDecoder);
  }
  bool audioSet = false;
  if (opened) {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    // A video decoder that fails to open fails the whole file; an audio one that fails only clears
    // audioSet.
    opened = video_.Open(videoDecoder);
    morvikmedia::AudioFormat audioFormat;
    AudioParamBlock audioDecoder;
    if (opened && morvikmedia::ReadAudioParam(audioBlock.data(), audioBlock.size(), &audioFormat) &&
        morvikmedia::ToDecoderBlock(audioFormat, &audioDecoder)) {
      audioSet = audio_.Open(audioDecoder);
    }
  }
  State state;
  {
    std::lock_guard<std::mutex> lock(state_);
    s_.playing = opened;
    s_.paused = false;
    s_.file = opened;
    s_.videoSet = opened;
    s_.audioSet = audioSet;
    s_.speed = 1;
    s_.startPosition = -1;
    s_.position = -1;
    s_.pieceLength = opened ? source->Seconds() : 0;
    state = s_;
    if (opened) {
      // The same fallback of 25 that ToDecoderBlock uses.
      const uint32_t rate = videoFormat.frameRate ? videoFormat.frameRate : 25;
      // Started under state_ with the current generation, and a later StopFile raises the
      // generation to end this thread.
      fileThread_ = std::thread(&MorvikPlayback::FileLoop, this, std::move(source), rate, generation_);
    }
  }
  if (!opened) {
    // The state was already reset to not playing above, so only the decoders are left to release.
    CloseDecoders();
    return -1;
  }
  EmitState(state);
  return 0;
}

// Each pass takes the control state under state_, applies a seek, reads one chunk, plays it as
// sound or a picture, then waits until the next frame is due.
void MorvikPlayback::FileLoop(std::unique_ptr<IMorvikFileSource> source, uint32_t frameRate, uint64_t generation) {
  using Clock = std::chrono::steady_clock;
  std::vector<BYTE> buffer(kFrameBufferSize);
  LONG base = 0;         // second the counting starts from (after a seek)
  long videoFrames = 0;  // video frames shown since `base`
  Clock::time_point clockStart = Clock::now();
  long clockFrames = 0;  // frames paced since clockStart
  LONG clockSpeed = 1;
  int skipped = 0;
  bool ended = false;
  for (;;) {
    LONG seek = -1;
    LONG speed = 1;
    bool sound = true;
    {
      std::unique_lock<std::mutex> lock(state_);
      bool waited = false;
      // A pending seek wakes the loop even while paused; it handles one chunk and then waits
      // again.
      while (!fileStop_ && s_.paused && seekTo_ < 0) {
        wake_.wait(lock);
        waited = true;
      }
      // A stopped or replaced thread leaves without sending any event.
      if (fileStop_ || generation != generation_) return;
      seek = seekTo_;
      seekTo_ = -1;
      speed = s_.speed;
      sound = s_.options[kMorvikOptionSound] == 0;
      // The pace clock restarts after a pause or a speed change, so time spent paused is not
      // counted as frames owed.
      if (waited || speed != clockSpeed) {
        clockStart = Clock::now();
        clockFrames = 0;
        clockSpeed = speed;
      }
    }
    // A failed seek leaves the position count and the pace clock unchanged.
    if (seek >= 0 && source->SeekSecond(seek)) {
      base = seek;
      videoFrames = 0;
      clockStart = Clock::now();
      clockFrames = 0;
    }
    int isVideo = 0;
    int isKey = 0;
    const int length = source->ReadFrame(buffer.data(), kFrameBufferSize, &isVideo, &isKey);
    // A negative length ends the piece, and so does an unbroken run of 100000 empty chunks.
    if (length < 0 || (length == 0 && ++skipped > kMaxSkippedChunks)) {
      ended = true;
      break;
    }
    if (length == 0) continue;
    skipped = 0;
    const uint64_t epoch = PictureEpoch();
    if (!isVideo) {
      // Sound plays only at normal speed and with sound switched on.
      if (speed != 1 || !sound) continue;
      QByteArray pcm;
      int rate = 0;
      int channels = 0;
      {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        if (!audio_.IsOpen() || !audio_.Decode(buffer.data(), static_cast<size_t>(length), &pcm)) continue;
        rate = audio_.SampleRate();
        channels = audio_.Channels();
      }
      std::lock_guard<std::mutex> lock(outputMutex_);
      if (output_ && epoch == epoch_) output_->Sound(pcm, rate, channels);
      continue;
    }
    if (DecodedPicture picture = DecodeVideo(buffer.data(), static_cast<size_t>(length))) {
      ShowPicture(std::move(picture), epoch);
    }
    // Counted even when the chunk gave no picture, so the position follows the frames read.
    ++videoFrames;
    // After a seek to 30 s at 25 frames per second, 60 frames report second 32.
    ReportPosition(base + static_cast<LONG>(videoFrames / static_cast<long>(frameRate)));
    // Pace: the next frame is due one frame interval (at the play speed) later.
    ++clockFrames;
    const auto due = clockStart + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(clockFrames / PlayRate(frameRate, speed)));
    std::unique_lock<std::mutex> lock(state_);
    wake_.wait_until(lock, due, [&] {
      // Ends the wait early for a stop, a new file, a seek, a pause or a speed change.
      return fileStop_ || generation != generation_ || seekTo_ >= 0 || s_.paused || s_.speed != speed;
    });
  }
  if (!ended) return;
  State state;
  {
    std::lock_guard<std::mutex> lock(state_);
    // No piece end is reported if a Stop, a new file or Close came in the meantime.
    if (fileStop_ || generation != generation_ || s_.closed) return;
    s_.playing = false;
    s_.file = false;
    state = s_;
  }
  // The piece end goes out first, then the state with playing false.
  Emit(kMorvikEventNotify, kMorvikNotifyPieceEnd, 0, 0, std::string());
  EmitState(state);
}

LONG MorvikPlayback::SetPlaySeconds(LONG kind, LONG seconds) {
  std::lock_guard<std::mutex> lock(state_);
  // Negative seconds are refused, as is any kind other than the two below.
  if (s_.closed || seconds < 0) return -1;
  if (kind == kMorvikPieceLength) {
    s_.pieceLength = seconds;
    return 0;
  }
  if (kind != kMorvikStartPosition) return -1;
  s_.startPosition = seconds;
  if (s_.file) {
    // While a file plays, a new start position also seeks the reading thread there.
    seekTo_ = seconds;
    wake_.notify_all();
  }
  return 0;
}

LONG MorvikPlayback::SetRunState(LONG state) {
  std::lock_guard<std::mutex> lock(state_);
  if (s_.closed) return -1;
  s_.runState = state;
  return 0;
}

LONG MorvikPlayback::SetPlayOption(LONG option, LONG value) {
  std::lock_guard<std::mutex> lock(state_);
  if (s_.closed) return -1;
  // Any option number is accepted and stored.
  s_.options[option] = value;
  return 0;
}

// --- the bar's commands ---

void MorvikPlayback::Command(LONG command, LONG value) {
  State state;
  bool changed = false;
  bool stop = false;
  {
    std::lock_guard<std::mutex> lock(state_);
    if (s_.closed) return;
    const State before = s_;
    switch (command) {
      case kMorvikCmdContinue: s_.paused = false; break;
      // Pause takes effect only while playing.
      case kMorvikCmdPause: s_.paused = s_.playing; break;
      case kMorvikCmdSlow:
        // Slowing is stored as a negative factor: Slow 4 makes speed -4.
        if (ValidFactor(value)) s_.speed = -value;
        break;
      case kMorvikCmdFast:
        if (ValidFactor(value)) s_.speed = value;
        break;
      case kMorvikCmdNormal: s_.speed = 1; break;
      case kMorvikCmdSeek:
        // Seeks apply only to a playing file; the reading thread takes them up.
        if (s_.file && value >= 0) seekTo_ = value;
        break;
      // Stop runs only after state_ is released, because Stop itself takes fileControl_ and
      // state_.
      case kMorvikCmdStop: stop = s_.file; break;
      default: break;
    }
    // Only a change of pause or speed emits a state; a seek does not.
    changed = before.paused != s_.paused || before.speed != s_.speed;
    state = s_;
  }
  wake_.notify_all();
  if (stop) Stop();
  if (changed) EmitState(state);
  // Every command is echoed to the owner, even one that changed nothing.
  Emit(kMorvikEventCommand, command, value);
}
