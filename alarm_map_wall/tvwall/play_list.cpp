/*
 * Builds the XML play lists a decoder plays and sends them to it. Fixed-size device fields are
 * read through FixedTextView and escaped into attribute values. EntryTail supplies the shared
 * login and RTSP part of every play entry. A patrol list is built from the plans whose DecodeName
 * matches the decoder: each point becomes one scheme entry holding one or four play entries.
 * SendDecoderMessage hands the finished text to the decoder record's own control.
 */
#include "alarm_map_wall/tvwall/play_list.h"

#include <cstdlib>
#include <string>

#include "alarm_map_wall/tvwall/tv_wall_model.h"
#include "core/text/fixed_text.h"
#include "gimbro/gimbro.h"

namespace {

constexpr int kDevTypeVideoServer = 0;

std::string Attr(std::string_view text) { return EscapeAttribute(text); }

template <size_t N>
std::string Attr(const char (&field)[N]) {
  // Fixed char fields are cut at their end through FixedTextView before escaping, so bytes past
  // the text never reach the XML.
  return EscapeAttribute(FixedTextView(field));
}

std::string Int(int value) { return std::to_string(value); }

// ' Username="u" Password="p" Url="rtsp://ip:port/<path>"  RtspOverTcp="n" PtzPort="n" />'
std::string EntryTail(const DevInfo& dev, const std::string& path) {
  // The resolution and any path are joined in unescaped here; only the login, password and address
  // are escaped at this point.
  return " Username=\"" + Attr(dev.LoginName) + "\" Password=\"" + Attr(dev.LoginPsw) + "\" Url=\"rtsp://" +
         Attr(dev.IPAddr) + ":" + Int(dev.VideoPort) + "/" + path + "\"  RtspOverTcp=\"" + Int(dev.RtpOverRtsp) +
         "\" PtzPort=\"" + Int(dev.PtzPort) + "\" />";
}

std::string SchemeEntry(std::string_view mode, std::string_view seconds, const std::string& entries) {
  return "<SchemeEntry SchemeMode=\"" + Attr(mode) + "\" PlayTime=\"" + Attr(seconds) + "\">" + entries +
         "</SchemeEntry>";
}

// A name found by FindDeviceByName gives an entry; an unknown name gives "" and so adds nothing to
// its scheme entry. Index 0 picks the single-camera form, 1 to 4 the patrol form with PlayIndex.
std::string EntryOfName(const char* name, int index) {
  const DevInfo* dev = FindDeviceByName(name);
  if (dev == nullptr) return std::string();
  return index == 0 ? SingleCameraEntry(*dev) : PatrolEntry(index, *dev);
}

}  // namespace

std::string EscapeAttribute(std::string_view text) {
  std::string out;
  // Reserving the input size covers the common case with no special characters; each escape then
  // only grows the string.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string SingleCameraEntry(const DevInfo& dev) {
  // A video server asks for its resolution stream, e.g. Resolution "720p" gives the path
  // "h264-720p"; any other DevType gets "mpeg4".
  const std::string path = dev.DevType == kDevTypeVideoServer ? "h264-" + Attr(dev.Resolution) : "mpeg4";
  return "<PlayEntry " + EntryTail(dev, path);
}

std::string PatrolEntry(int index, const DevInfo& dev) {
  const std::string path = dev.DevType == kDevTypeVideoServer ? "h264cif" : "mpeg4cif";
  return "<PlayEntry  PlayIndex=\"" + Int(index) + "\"" + EntryTail(dev, path);
}

std::string SingleCameraPlayList(const DevInfo& camera) {
  return "<PlayListConfig>" + SchemeEntry("0", "30", SingleCameraEntry(camera)) + "</PlayListConfig>";
}

std::string DecoderPatrolPlayList(std::string_view decoderName, const std::vector<PatrolPlan>& plans) {
  std::string result;
  for (const PatrolPlan& plan : plans) {
    // Every matching plan rebuilds the list and overwrites result, so with two plans named for the
    // decoder only the later one is returned.
    if (FixedTextView(plan.DecodeName) != decoderName) continue;
    std::string list = "<PlayListConfig>";
    for (const PatrolPoint& point : plan.points) {
      std::string entries;
      // atoi reads DispMode 0, and any text without leading digits, as a single camera from
      // DevName1. Any other number puts all four names in, at PlayIndex 1 to 4.
      if (std::atoi(point.DispMode) == 0) {
        entries = EntryOfName(point.DevName1, 0);
      } else {
        const char* names[] = {point.DevName1, point.DevName2, point.DevName3, point.DevName4};
        for (int i = 0; i < 4; ++i) entries += EntryOfName(names[i], i + 1);
      }
      list += SchemeEntry(FixedTextView(point.DispMode), FixedTextView(point.StayTime), entries);
    }
    result = list + "</PlayListConfig>";
  }
  return result;
}

bool DecoderPatrolShows(std::string_view decoderName, const std::vector<PatrolPlan>& plans, std::string_view devName) {
  const PatrolPlan* last = nullptr;
  for (const PatrolPlan& plan : plans) {
    // Keeping the last match agrees with DecoderPatrolPlayList, which also ends on the last plan
    // of the decoder's name.
    if (FixedTextView(plan.DecodeName) == decoderName) last = &plan;
  }
  // An empty name returns false at once, even though empty slots of a point would otherwise
  // compare equal to it.
  if (last == nullptr || devName.empty()) return false;
  for (const PatrolPoint& point : last->points) {
    const std::string_view names[] = {FixedTextView(point.DevName1), FixedTextView(point.DevName2),
                                      FixedTextView(point.DevName3), FixedTextView(point.DevName4)};
    // A single-camera point only plays DevName1, so names left in its other three slots do not
    // count as shown.
    const int shown = std::atoi(point.DispMode) == 0 ? 1 : 4;
    for (int i = 0; i < shown; ++i) {
      if (names[i] == devName) return true;
    }
  }
  return false;
}

LONG SendDecoderMessage(const DevInfo& decoder, LONG code, const std::string& text) {
  if (decoder.pGimbroCtrl == nullptr) return GIMBRO_ERR_UNKNOWN_DEVICE;
  return decoder.pGimbroCtrl->WriteAUXStringEx(decoder.GimbroId, kDecoderMessageType, code, kDecoderAccess,
                                               text.c_str());
}
