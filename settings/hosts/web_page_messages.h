// What the web configuration pages hand to the program, checked and routed
// before anything reaches a device. No widgets here: the page host calls it.
//
// A page message is five texts (device id, message type, code, status, body).
// "STOP_STREAM" is the host's; the question (0, "GET_CONFIG", 0, 0, body) is
// answered by the host itself; anything else goes to the device whose Gimbro
// id the page gave. The device id and code are decimal 32-bit numbers and
// the body is at most kMaxPageBodyBytes: a message that breaks either is
// refused and nothing is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

struct DevInfo;

namespace webcfg {

constexpr LONG kHostAnswered = -10000;  // the host wrote the page's result itself
constexpr LONG kRefused = -1;           // a message the host would not send
constexpr size_t kMaxPageBodyBytes = 64 * 1024;
constexpr LONG kInviteEventCode = 81;

enum class PageMessageKind { kStopStream, kHostQuestion, kDevice, kRefused };

PageMessageKind ClassifyPageMessage(std::string_view devId, std::string_view type, std::string_view code,
                                    std::string_view status, std::string_view body);

// A decimal 32-bit number: optional sign, digits only; nothing otherwise.
std::optional<LONG> DecimalNumber(std::string_view text);

// The host's answer to a page question: "LanguageIsEnglish" -> "1" or "0",
// anything else -> "".
std::string AnswerHostQuestion(std::string_view body, bool english);

// The stream details of a device for its page: address, video port, login
// name, password and the page's stream type, one a line (CR LF between, none
// after).
std::string InviteText(const DevInfo& dev, std::string_view streamType);

}  // namespace webcfg
