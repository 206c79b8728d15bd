// The play lists a decoder is sent: what its screen shows.
//
// A play list is one PlayListConfig of scheme entries; each scheme entry shows
// its play entries for PlayTime seconds (SchemeMode 0: one camera, else four).
// A play entry names a camera's RTSP address and login:
//   <PlayEntry  Username="u" Password="p" Url="rtsp://ip:port/mpeg4"  RtspOverTcp="1" PtzPort="80" />
// (two blanks after "<PlayEntry" and before "RtspOverTcp"). A video server
// (DevType 0) is asked for "h264-<resolution>", any other device for "mpeg4";
// the four cameras of a patrol point for "h264cif" / "mpeg4cif" with PlayIndex
// 1 to 4. Texts typed by users (login name, password, address, resolution,
// the points' display mode and stay time) are escaped for the attribute
// (& < > "); a text without those characters stands as it is.
//
// The lists travel as device messages "SYSTEM_CONTROL_MESSAGE" with the code
// 5001 (play this list) or 5002 (stop the patrol, empty text) and the status
// word kDecoderAccess.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/devices/dev_info.h"
#include "live/patrol/patrol_info.h"
#include "platform/win_types.h"

constexpr char kDecoderMessageType[] = "SYSTEM_CONTROL_MESSAGE";
constexpr LONG kDecoderPlayList = 5001;
constexpr LONG kDecoderStopPatrol = 5002;
constexpr LONG kDecoderAccess = 0x2F7C4A1D;

// The text as an XML attribute value between double quotes.
std::string EscapeAttribute(std::string_view text);

// The single-camera entry of a device.
std::string SingleCameraEntry(const DevInfo& dev);
// The patrol entry of a device at PlayIndex `index` (1 to 4).
std::string PatrolEntry(int index, const DevInfo& dev);

// One camera, shown for 30 seconds at a time: what a camera dropped on a monitor sends.
std::string SingleCameraPlayList(const DevInfo& camera);

// The patrol play list of a decoder from the patrol plans: the last plan named
// like the decoder, one scheme entry per point; "" when no plan has its name.
// Devices are found by DevName in g_lstDevInfo; a name found nowhere gives no
// entry.
std::string DecoderPatrolPlayList(std::string_view decoderName, const std::vector<PatrolPlan>& plans);

// Whether the decoder's patrol (the last plan named like the decoder) shows a
// device of this name on one of its points.
bool DecoderPatrolShows(std::string_view decoderName, const std::vector<PatrolPlan>& plans, std::string_view devName);

// Sends one of these messages to a decoder through the decoder record's own
// device-messaging control: the control's result (0 handed to the decoder's
// connection), or GIMBRO_ERR_UNKNOWN_DEVICE when the record has no control.
LONG SendDecoderMessage(const DevInfo& decoder, LONG code, const std::string& text);
