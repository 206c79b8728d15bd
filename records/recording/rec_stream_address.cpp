/*
 * Builds how the recording opens a stream. The settings of own (type, visit mode, resolution)
 * choose the address form, and dev gives the NVR channel, host name and port. A kind of 0 asks for
 * the sub stream, and any other kind for the main one.
 */
#include "records/recording/rec_stream_address.h"

#include <cstdio>
#include <cstring>

#include "core/devices/dev_info.h"

namespace {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

RecStreamOpen RecordStreamOpen(const DevInfo& own, const DevInfo& dev, int kind) {
  RecStreamOpen open;
  const bool main = kind != 0;
  // The first 20 bytes of Resolution are the live panes' resolution.
  const std::string resolution = Text(own.Resolution, 20);
  std::string path;
  // Type 1 picks mpeg4 or mpeg4cif by kind. Type 0 ignores kind and uses the resolution text:
  // "cif" gives h264cif, and "d1" would give h264-d1.
  if (own.DevType == 1) {
    path = main ? "mpeg4" : "mpeg4cif";
  } else if (own.DevType == 0) {
    path = resolution == "cif" ? "h264cif" : "h264-" + resolution;
  }

  // For an NVR the address comes from dev's IP, video port and channel, with own's login. Channel
  // 3 on the sub stream ends in "/mpeg4cif-3".
  if (own.DevType == kDevTypeNvr) {
    char tail[48];
    std::snprintf(tail, sizeof tail, "/mpeg4%s-%d", main ? "" : "cif", dev.CurNVRChannel);
    open.url = "vmq://" + Text(dev.IPAddr, sizeof dev.IPAddr) + ":" + std::to_string(dev.VideoPort) + tail;
    open.loginName = Text(own.LoginName, sizeof own.LoginName);
    open.password = Text(own.LoginPsw, sizeof own.LoginPsw);
    open.rtpOverRtsp = own.RtpOverRtsp;
    return open;
  }
  // Any other device type gets no path and returns an open with an empty url, not by host.
  if (path.empty()) return open;
  // Visit mode 2 reaches the device by its serial number as the host name, with dev's own login
  // and transport setting.
  if (own.VisitMod == 2) {
    open.byHost = true;
    open.host = Text(dev.DevSN, sizeof dev.DevSN);
    open.port = static_cast<unsigned short>(dev.VideoPort);
    open.path = path;
    open.loginName = Text(dev.LoginName, sizeof dev.LoginName);
    open.password = Text(dev.LoginPsw, sizeof dev.LoginPsw);
    open.rtpOverRtsp = dev.RtpOverRtsp;
    return open;
  }
  // Visit mode 1 uses the vmq scheme and every other mode uses rtsp, both with own's address and
  // video port.
  const char* scheme = own.VisitMod == 1 ? "vmq://" : "rtsp://";
  open.url = scheme + Text(own.IPAddr, sizeof own.IPAddr) + ":" + std::to_string(own.VideoPort) + "/" + path;
  open.loginName = Text(own.LoginName, sizeof own.LoginName);
  open.password = Text(own.LoginPsw, sizeof own.LoginPsw);
  open.rtpOverRtsp = own.RtpOverRtsp;
  return open;
}
