/*
 * Helpers shared by the stream-control tests. EventRecorder keeps the client's callbacks in public
 * vectors that tests read and count, and its optional hooks let a test react as each frame or
 * parameter block arrives, on the calling thread. The free functions run ffprobe and ffmpeg as
 * child processes to check files the tests produced, count this process's threads by name through
 * /proc, and list a folder's files by suffix.
 */
#include "maker_test_support.h"
#include "common/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstring>

long EventRecorder::OnStreamState(long, long state, long detail) {
  states.emplace_back(state, detail);
  return 0;
}

long EventRecorder::MediaRecv(long, long mediaType, const BYTE* data, long length) {
  lastMediaType = mediaType;
  lastMediaLength = length;
  // Only a parameter block of exactly the struct's size is kept. Other types or lengths only
  // update lastMediaType and lastMediaLength. The block is copied out with memcpy rather than read
  // through a cast pointer.
  if (mediaType == kMediaTypeParam && length == sizeof(MediaParamBlock)) {
    MediaParamBlock block;
    std::memcpy(&block, data, sizeof(block));
    media.push_back(block);
    // onMedia runs inside the callback, after the block has been stored.
    if (onMedia) onMedia(block);
  }
  return 0;
}

static long Record(EventRecorder* recorder, long streamId, bool video, const BYTE* data, long length,
                   const BYTE* header, long headerLength) {
  RecordedFrame frame;
  frame.streamId = streamId;
  frame.video = video;
  frame.data.assign(data, data + length);
  // A header of any other length leaves the frame's header value-initialized to zeros.
  if (headerLength == sizeof(FrameHeader)) std::memcpy(&frame.header, header, sizeof(FrameHeader));
  recorder->frames.push_back(frame);
  // The hook gets the stored element. That reference stays valid only until frames grows again.
  if (recorder->onFrame) recorder->onFrame(recorder->frames.back());
  return 0;
}

long EventRecorder::OnVideoFrame(long streamId, const BYTE* data, long length, const BYTE* header, long headerLength) {
  return Record(this, streamId, true, data, length, header, headerLength);
}

long EventRecorder::OnAudioFrame(long streamId, const BYTE* data, long length, const BYTE* header, long headerLength) {
  return Record(this, streamId, false, data, length, header, headerLength);
}

int EventRecorder::Count(long state) const {
  int n = 0;
  // Counts the recorded states equal to state, whatever their detail.
  for (auto& s : states) n += s.first == state;
  return n;
}

int EventRecorder::VideoFrames() const {
  int n = 0;
  for (auto& f : frames) n += f.video;
  return n;
}

int EventRecorder::AudioFrames() const {
  int n = 0;
  for (auto& f : frames) n += !f.video;
  return n;
}

ProbeResult Ffprobe(const std::string& path) {
  ProbeResult result;
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-count_frames", "-count_packets", "-show_entries",
                          "stream=codec_type,codec_name,nb_read_frames,nb_read_packets", "-of", "csv=p=0",
                          QString::fromStdString(path)});
  // A run past 30 s or a nonzero exit returns ok false with every field empty or zero.
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return result;
  result.ok = true;
  // The code reads each csv line as codec, type, frames read, packets read. Lines with fewer than
  // four fields are skipped, and if two streams share a type, the later line wins.
  for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
    QStringList parts = line.trimmed().split(',');
    if (parts.size() < 4) continue;
    if (parts[1] == "video") {
      result.videoCodec = parts[0].toStdString();
      result.videoFrames = parts[2].toInt();
      result.videoPackets = parts[3].toInt();
    } else if (parts[1] == "audio") {
      result.audioCodec = parts[0].toStdString();
      result.audioFrames = parts[2].toInt();
      result.audioPackets = parts[3].toInt();
    }
  }
  return result;
}

bool FfmpegDecodesCleanly(const std::string& path, std::string* errors) {
  QProcess decode;
  decode.start("ffmpeg", {"-v", "error", "-nostdin", "-i", QString::fromStdString(path), "-f", "null", "-"});
  // A decode still running after 60 s counts as a failure and leaves errors untouched.
  if (!decode.waitForFinished(60000)) return false;
  const QByteArray text = decode.readAllStandardError();
  if (errors) *errors = text.toStdString();
  // At -v error ffmpeg prints only errors, so any stderr text fails the check even when the exit
  // code is 0.
  return decode.exitCode() == 0 && text.trimmed().isEmpty();
}

int ThreadsNamed(const char* name) {
  int count = 0;
  // Each directory under /proc/self/task is one thread, and its comm file holds the thread name.
  // Linux cuts that name to 15 characters, so a longer name never matches.
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm("/proc/self/task/" + task + "/comm");
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ++count;
  }
  return count;
}

int StreamThreadCount() { return ThreadsNamed("streva"); }

std::string PeersDir() { return VEMO_TEST_PEERS_DIR; }

std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> files;
  // Only plain files are listed, sorted by name. The suffix match is case-sensitive, and paths are
  // joined with '/'.
  for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name)) {
    if (name.endsWith(QString::fromStdString(suffix))) files.push_back(folder + "/" + name.toStdString());
  }
  return files;
}
