/*
 * Writes the clip as a record file under a temp folder, at `chN/kind/YYYYMMDD/HHMMSS.avi`. For
 * example, channel 1, "Schedule", 2024-01-05 08:00:00 gives `ch1/Schedule/20240105/080000.avi`. It
 * returns that path under `kDeviceRoot`, and `LocalPath` maps it back. An empty clip, a frame rate
 * below 1 or a failed write yields "".
 */
#include "nvr_record_tree.h"

#include <QDir>
#include <cstdio>

std::string NvrRecordTree::Add(const H264Clip& clip, int channel, const char* kind, int year, int month, int day,
                               int hour, int minute, int second, int seconds, bool withAudio) {
  if (clip.frames.empty() || clip.frameRate < 1) return std::string();
  char relative[128];
  std::snprintf(relative, sizeof(relative), "ch%d/%s/%04d%02d%02d/%02d%02d%02d.avi", channel, kind, year, month, day,
                hour, minute, second);
  const std::string path = folder_.Path() + relative;
  QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
  if (!WriteClipRecord(path, clip, seconds, withAudio)) return std::string();
  return std::string(kDeviceRoot) + relative;
}

std::string NvrRecordTree::LocalPath(const std::string& devicePath) const {
  const std::string root(kDeviceRoot);
  // A path outside `kDeviceRoot` has no local file, and "" is returned for it.
  if (devicePath.compare(0, root.size(), root) != 0) return std::string();
  return folder_.Path() + devicePath.substr(root.size());
}
