/*
 * Checks and routes the texts a web configuration page hands over. ClassifyPageMessage uses
 * DecimalNumber to vet the device id and code. The host then answers its own question with
 * AnswerHostQuestion and builds a device's stream details with InviteText.
 */
#include "settings/hosts/web_page_messages.h"

#include <charconv>
#include <cstdint>

#include "core/devices/dev_info.h"
#include "core/text/fixed_text.h"

namespace webcfg {

std::optional<LONG> DecimalNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // One sign is stripped, so a bare sign or a second sign fails the digit loop below.
  std::string_view digits = text.front() == '-' || text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int64_t value = 0;
  // The value is parsed as 64 bits so that a run of digits past the 32-bit range is caught:
  // "-2147483648" gives 2147483648, which fits once negated, while "2147483648" fails the range
  // check.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (text.front() == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<LONG>(value);
}

PageMessageKind ClassifyPageMessage(std::string_view devId, std::string_view type, std::string_view code,
                                    std::string_view status, std::string_view body) {
  if (type == "STOP_STREAM") return PageMessageKind::kStopStream;
  // Only these exact texts are the question; an id of "+0" or "00" goes on as a device message.
  if (devId == "0" && type == "GET_CONFIG" && code == "0" && status == "0") return PageMessageKind::kHostQuestion;
  if (!DecimalNumber(devId) || !DecimalNumber(code) || body.size() > kMaxPageBodyBytes || type.empty()) {
    return PageMessageKind::kRefused;
  }
  return PageMessageKind::kDevice;
}

std::string AnswerHostQuestion(std::string_view body, bool english) {
  if (body == "LanguageIsEnglish") return english ? "1" : "0";
  return {};
}

std::string InviteText(const DevInfo& dev, std::string_view streamType) {
  std::string text = FixedText(dev.IPAddr);
  text += "\r\n" + std::to_string(dev.VideoPort);
  text += "\r\n" + FixedText(dev.LoginName);
  text += "\r\n" + FixedText(dev.LoginPsw);
  text += "\r\n";
  text += streamType;
  return text;
}

}  // namespace webcfg
