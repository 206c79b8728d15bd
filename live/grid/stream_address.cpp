/*
 * Builds the address a video pane opens from its copy of a device record, and reads and writes the
 * pane's stream text inside the record's Resolution bytes. LiveAddress and SecondStreamAddress
 * both read the grid pane's text (bytes 0-19) and choose the form by VisitMod: an rtsp or vmq URL
 * made of the record's IP address and video port, or a bare path. OpenedUrl only serves the log:
 * for an rtsp URL it gives the camera's own stream address when gimbro_streams has one.
 */
#include "live/grid/stream_address.h"

#include <QUrl>
#include <algorithm>
#include <cstring>

#include "core/devices/dev_info.h"
#include "maker/gimbro/gimbro_streams.h"

namespace streamaddr {

namespace {

std::string HostPort(const char* scheme, const DevInfo& dev) {
  // strnlen keeps the read inside the field, so an IPAddr that fills its bytes without a
  // terminating zero is still read within them.
  const size_t ipLength = strnlen(dev.IPAddr, sizeof(dev.IPAddr));
  return std::string(scheme) + "://" + std::string(dev.IPAddr, ipLength) + ":" + std::to_string(dev.VideoPort) + "/";
}

}  // namespace

std::string PaneResolution(const DevInfo& dev, bool alarmPane) {
  const char* text = dev.Resolution + (alarmPane ? kPaneResolutionBytes : 0);
  return std::string(text, strnlen(text, kPaneResolutionBytes));
}

void SetPaneResolution(DevInfo& dev, bool alarmPane, const std::string& text) {
  char* field = dev.Resolution + (alarmPane ? kPaneResolutionBytes : 0);
  std::memset(field, 0, kPaneResolutionBytes);
  // At most 19 bytes are copied after the 20 are zeroed, so the last byte stays zero; a 25-byte
  // text keeps its first 19 bytes.
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), kPaneResolutionBytes - 1));
}

bool IsSubStream(const std::string& resolution) { return resolution == "cif"; }

StreamAddress LiveAddress(const DevInfo& dev) {
  const std::string res = PaneResolution(dev, false);
  const bool sub = IsSubStream(res);
  StreamAddress address;
  switch (dev.VisitMod) {
    case 0:
      if (dev.DevType == 1) address.url = HostPort("rtsp", dev) + "mpeg4" + res;
      else if (sub) address.url = HostPort("rtsp", dev) + "h264cif";
      else address.url = HostPort("rtsp", dev) + "h264-" + res;
      break;
    case 1:
      // Only the NVR form appends "-" and the NVR channel, so one NVR address serves each of its
      // channels.
      if (dev.DevType == kDevTypeNvr)
        address.url = HostPort("vmq", dev) + "mpeg4" + res + "-" + std::to_string(dev.CurNVRChannel);
      else if (dev.DevType == 1) address.url = HostPort("vmq", dev) + "mpeg4" + res;
      else if (sub) address.url = HostPort("vmq", dev) + "h264cif";
      else address.url = HostPort("vmq", dev) + "h264-" + res;
      break;
    case 2:
      if (dev.DevType == 1) address.path = "mpeg4" + res;
      else address.path = sub ? "mpeg4cif" : "mpeg4";
      break;
    default: break;
  }
  return address;
}

StreamAddress SecondStreamAddress(const DevInfo& dev) {
  const std::string res = PaneResolution(dev, false);
  StreamAddress address;
  switch (dev.VisitMod) {
    case 0: address.url = HostPort("rtsp", dev) + "mpeg4" + res; break;
    case 1: address.url = HostPort("vmq", dev) + "mpeg4" + res; break;
    case 2: address.path = "mpeg4" + res; break;
    default: break;
  }
  return address;
}

std::string OpenedUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url));
  if (!parsed.isValid() || parsed.scheme() != QStringLiteral("rtsp")) return url;
  const std::string path = parsed.path().toStdString();
  const gimbro_streams::Found found =
      gimbro_streams::Find(parsed.host().toStdString(), parsed.port(554), gimbro_streams::IsSubStreamPath(path));
  return found.kind == gimbro_streams::Found::kStream ? found.uri : url;
}

}  // namespace streamaddr
