/*
 * Turns the PTZ panel's button presses, preset texts and advanced entries into camera command
 * texts and hands them to the host, which sends them to the selected pane's device and passes them
 * on to a relay when the pane shows one. Each command comes from the loaded protocol plug-in,
 * through PluginText with the selected pane's address, or from the built-in texts of
 * ptz_command_text when the plug-in is not loaded. CheckPresetInput first sorts a preset text into
 * a kind; AddPreset, CallPreset and RemovePreset then build a command or return a message string
 * id, with 0 meaning nothing to show. Press must be followed by StopHeld, which sends a stop only
 * while m_bHolding is set.
 */
#include "live/ptz/ptz_panel_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "core/logs/client_log.h"
#include "live/ptz/ptz_command_text.h"
#include "live/ptz/ptz_plugin.h"

namespace {

// Logged when the plug-in is loaded but its entry point is missing; the preset paths use the press
// text too.
constexpr const char* kPressNullLog = "CPTZDlg::OnMousePTZ: g_pMainDlg->PTZ_GetPtzProtocolData address is null.";
constexpr const char* kAdvanceNullLog =
    "CPTZDlg::OnBnClickedBtnAdvancePtz(): g_pMainDlg->PTZ_GetPtzProtocolData address is null.";

// An empty text counts as not digits, so an empty preset text is an input error, not a preset
// number.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

// "hh:mm" read as minutes of the day; std::nullopt unless two digits, a colon
// and two digits.
std::optional<int> StrictMinutes(const std::string& time) {
  // Only the five-character form passes: with digits at indexes 0-1 and 3-4, the colon found must
  // be at index 2. Example: "08:30" gives 8 * 60 + 30 = 510; "24:00" and "8:30" give nullopt.
  if (time.size() != 5 || time.find(':') == std::string::npos) return std::nullopt;
  if (!AllDigits(time.substr(0, 2)) || !AllDigits(time.substr(3, 2))) return std::nullopt;
  const int hours = std::atoi(time.substr(0, 2).c_str());
  const int minutes = std::atoi(time.substr(3, 2).c_str());
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

// A list entry's time, read without further checks.
int LooseMinutes(const std::string& time) {
  // Takes up to two characters as hours and two from index 3 as minutes; atoi stops at a
  // non-digit, so "8:3" gives 8 hours and, being only three long, 0 minutes: 480.
  const int hours = std::atoi(time.substr(0, std::min<size_t>(2, time.size())).c_str());
  const int minutes = time.size() > 3 ? std::atoi(time.substr(3, 2).c_str()) : 0;
  return hours * 60 + minutes;
}

// Gives an empty text where substr would throw out_of_range; at equal to the size also gives
// empty.
std::string Sub(const std::string& text, size_t at, size_t count) {
  return at < text.size() ? text.substr(at, count) : std::string();
}

// A decimal text of at most nine digits as a number, else -1.
int SmallNumber(const std::string& text) { return AllDigits(text) && text.size() <= 9 ? std::atoi(text.c_str()) : -1; }

// Orbit and scan rules form one family in the overlap test of CheckPresetInput; any other first
// character, such as a digit, the other.
bool IsOrbitOrScan(char c) { return c == 's' || c == 'o'; }

// Plug-in scan text "s<digit>@<number>": the scan number 0..7 and the number
// from the fourth character on; std::nullopt when it is not that form.
struct ScanText {
  int scan;
  std::string tail;
};
std::optional<ScanText> ReadScanText(const std::string& text) {
  // Example: "s3@12" gives scan 3 and tail "12"; the third character is skipped unread, and a
  // three-character text gives an empty tail.
  if (text.size() < 3 || text[0] != 's' || text[1] < '0' || text[1] > '7') return std::nullopt;
  return ScanText{text[1] - '0', text.substr(3)};
}

// Presets 1 to 80 or 100 to highest; a tail that is not plain digits gives -1 and fails both
// ranges.
bool IsScanPreset(const std::string& tail, int highest) {
  const int n = SmallNumber(tail);
  return (n >= 1 && n <= 80) || (n >= 100 && n <= highest);
}

}  // namespace

// Returns 2 for a plug-in text with '@', 0 for a plain preset number, 1 for an accepted timed rule
// "name#hh:mm-hh:mm", -1 for malformed input, -2 for a bad or empty span, -3 for a span
// overlapping a listed rule of the same family. Example: "3#08:00-09:30" reads 480 and 570 and,
// with no listed rules, returns 1.
int CheckPresetInput(const std::string& text, bool pluginLoaded, const std::vector<std::string>& deleteList) {
  if (pluginLoaded && text.find('@') != std::string::npos) return 2;
  const size_t hash = text.find('#');
  if (hash == std::string::npos) return AllDigits(text) ? 0 : -1;
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return -1;

  const std::string begin = Sub(text, hash + 1, 5);
  const std::string end = Sub(text, dash + 1, 5);
  const auto textBegin = StrictMinutes(begin);
  const auto textEnd = StrictMinutes(end);
  if (!textBegin || !textEnd) return -2;
  WriteLog(6, "strSh=%s, strSm=%s, strEh=%s, strEm=%s", begin.substr(0, 2).c_str(), begin.substr(3, 2).c_str(),
           end.substr(0, 2).c_str(), end.substr(3, 2).c_str());
  // Equal or reversed times are refused, so "08:00-08:00" gives -2 and no span runs past midnight.
  if (*textBegin >= *textEnd) return -2;

  // Only list entries with '#' are timed rules; plain preset numbers in the list are skipped.
  for (const std::string& entry : deleteList) {
    const size_t entryHash = entry.find('#');
    if (entryHash == std::string::npos) continue;
    // An entry whose first two characters match the text's returns 1 at once, before any overlap
    // test, so a text naming a listed rule is accepted whatever its times.
    if (text.substr(0, 2) == entry.substr(0, 2)) return 1;  // the same rule set again
    const int eb = LooseMinutes(Sub(entry, entryHash + 1, 5));
    // The entry's end is read seven characters after its '#', past "hh:mm-", so entries are taken
    // to hold that form.
    const int ee = LooseMinutes(Sub(entry, entryHash + 7, 5));
    const int tb = *textBegin;
    const int te = *textEnd;
    // Overlap when the new begin lies inside the entry or begins with it, the new end lies inside
    // or ends with it, or the new span encloses it. Example: entry 08:00-09:00 (480-540) and text
    // 08:30-10:00 (510-600) cross since 480 < 510 < 540; a text 09:00-10:00 only touches it and
    // passes.
    const bool cross = (eb < tb && tb < ee) || (tb == eb && tb < ee) || (eb < te && te < ee) || (eb < te && te == ee) ||
                       (tb < eb && te > ee);
    if (!cross) continue;
    WriteLog(6, "strData.Left(1)=%s,  str.Left(1)=%s", text.substr(0, 1).c_str(), entry.substr(0, 1).c_str());
    // An overlap refuses the text only when both rules are of the same family; otherwise the loop
    // goes on.
    if (IsOrbitOrScan(text[0]) == IsOrbitOrScan(entry[0])) return -3;
  }
  return 1;
}

bool CPtzPanelLogic::PluginLoaded() const { return m_host.PtzPlugin().IsLoaded(); }

std::string CPtzPanelLogic::PluginText(const char* word, int arg1, int arg2, const char* nullLog) {
  const CPtzProtocolPlugin& plugin = m_host.PtzPlugin();
  // Without an entry point the given log is written and an empty text returned, which Send and the
  // callers treat as nothing to send.
  if (!plugin.Function()) {
    WriteLog(3, "%s", nullLog);
    return {};
  }
  return plugin.Call(m_host.GetSelectedPtzAddr(), word, arg1, arg2);
}

void CPtzPanelLogic::Send(const std::string& text) {
  if (!text.empty()) m_host.SendPtzXml(text);
}

void CPtzPanelLogic::Press(int index, int panSpeed, int tiltSpeed) {
  const ptz::PtzButton* button = ptz::PtzButtonAt(index);
  if (!button) return;
  std::string text;
  if (PluginLoaded()) {
    // Returns before m_bHolding is set, so the release that follows sends no stop.
    if (!m_host.PtzPlugin().Function()) {
      WriteLog(3, "%s", kPressNullLog);
      return;
    }
    text = PluginText(button->pluginWord, panSpeed, tiltSpeed, kPressNullLog);
  } else {
    text = ptz::ButtonCommandText(index, panSpeed, tiltSpeed).value_or(std::string());
  }
  static constexpr const char* kActions[ptz::kPtzButtonCount] = {
      "Action: PTZ up, %s",     "Action: PTZ left, %s",  "Action: PTZ right, %s",  "Action: PTZ down, %s",
      "Action: Iris+, cmd=%s",  "Action: Iris-, cmd=%s", "Action: Focus+, cmd=%s", "Action: Zoom+, cmd=%s",
      "Action: Focus-, cmd=%s", "Action: Zoom-, cmd=%s"};
  WriteLog(6, kActions[index], text.c_str());
  // Set even when no text was built, so the release still sends a stop and resets the relay
  // direction.
  m_bHolding = true;
  if (text.empty()) return;
  m_host.SendPtzXml(text);
  // The relay gets the direction and speeds only when a command went out.
  m_host.SetRelayPtzDirection(button->relayDirectionCode, panSpeed, tiltSpeed);
}

void CPtzPanelLogic::StopHeld() {
  if (!m_bHolding) return;
  // The stop comes from the same source as the press: the plug-in's "stop" word or the built-in
  // stop text.
  const std::string text = PluginLoaded() ? PluginText("stop", 0, 0, kPressNullLog) : ptz::StopCommandText();
  Send(text);
  m_host.SetRelayPtzDirection(ptz::kRelayDirectionStop, 0, 0);
  m_bHolding = false;
}

void CPtzPanelLogic::Advance(int index) {
  const auto entry = ptz::PtzAdvancedAt(index);
  if (!entry) return;
  std::string text;
  // An entry with an XML word prefers its plug-in word when it has one and the plug-in is loaded,
  // else its built-in text; an entry without one needs the plug-in and otherwise only logs.
  if (entry->xmlWord) {
    if (entry->pluginWord && PluginLoaded()) {
      text = PluginText(entry->pluginWord, 0, 0, kAdvanceNullLog);
    } else {
      text = ptz::AdvancedCommandText(index).value_or(std::string());
    }
  } else if (!PluginLoaded()) {
    WriteLog(3, "CPTZDlg::OnBnClickedBtnAdvancePtz(): g_pMainDlg->m_hPtzDllInst address is null.");
  } else {
    text = PluginText(entry->pluginWord, 0, 0, kAdvanceNullLog);
  }
  if (text.empty()) return;
  WriteLog(6, "Action: advance ptz, PtzCmd=%s", text.c_str());
  m_host.SendPtzXml(text);
  m_host.SetRelayPtzAdvance(ptz::RelayAdvanceCode(index));
}

int CPtzPanelLogic::AddPreset(const std::string& text, const std::vector<std::string>& deleteList) {
  // Kinds 0, 1 and 2 go on; a relay pane then gets the raw text with the Set operation before any
  // range check below.
  const int kind = CheckPresetInput(text, PluginLoaded(), deleteList);
  if (kind == -1) return IDS_PTZ_INPUT_ERROR;
  if (kind == -2) return IDS_PTZ_TIME_ERROR;
  if (kind == -3) return IDS_PTZ_TIME_CROSS;
  if (m_host.ActivePaneShowsRelay()) {
    m_host.SetRelayPtzPreset(static_cast<int>(ptz::RelayPresetOp::Set), text);
    return 0;
  }
  std::string command;
  if (kind == 0) {
    const int number = SmallNumber(text);
    // Preset numbers run 1 to 255; "0" or "300" give IDS_PTZ_PRESET_RANGE.
    if (number < 1 || number > 255) return IDS_PTZ_PRESET_RANGE;
    command = PluginLoaded() ? PluginText("Preset", 0, number, kPressNullLog)
                             : ptz::SetPresetCommandText(text).value_or(std::string());
    Send(command);
    WriteLog(6, "Action: set preset number, PtzCmd=%s", command.c_str());
    return 0;
  }
  if (kind == 1) {
    const size_t hash = text.find('#');
    const std::string name = text.substr(0, hash);
    const std::string begin = Sub(text, hash + 1, 5);
    const std::string end = Sub(text, text.find('-') + 1, 5);
    const char* word = nullptr;
    std::string rule;
    // The name before '#' picks the word: digits alone a timed preset, 's' or 'S' plus digits
    // "SetOrbit", 'o' or 'O' plus digits "SetScan". Example: "s2#08:00-09:00" gives "SetOrbit"
    // with rule "2".
    if (AllDigits(name)) {
      word = "setpreset";
      rule = name;
    } else if ((name[0] == 's' || name[0] == 'S') && AllDigits(name.substr(1))) {
      word = "SetOrbit";
      rule = name.substr(1);
    } else if ((name[0] == 'o' || name[0] == 'O') && AllDigits(name.substr(1))) {
      word = "SetScan";
      rule = name.substr(1);
    } else {
      return IDS_PTZ_INPUT_ERROR;
    }
    const int number = SmallNumber(rule);
    // Rule numbers run 1 to 8, so "s9#..." gives IDS_PTZ_RULE_RANGE.
    if (number < 1 || number > 8) return IDS_PTZ_RULE_RANGE;
    command = ptz::SetTimedCommandText(word, rule, begin, end).value_or(std::string());
  } else {
    // Plug-in texts: "s<scan>@<preset>" adds a preset 1-80 or 100-254 to a scan; a "t" text sets a
    // scan from the number at index 2 on, as "t@5" gives 5.
    if (text[0] == 's') {
      const auto scan = ReadScanText(text);
      if (!scan || !IsScanPreset(scan->tail, 254)) return IDS_PTZ_INPUT_ERROR;
      command = PluginText("AddScan", scan->scan, std::atoi(scan->tail.c_str()), kPressNullLog);
    } else if (text[0] == 't') {
      const std::string number = Sub(text, 2, std::string::npos);
      if (SmallNumber(number) < 0) return IDS_PTZ_INPUT_ERROR;
      command = PluginText("SetScan", SmallNumber(number), 0, kPressNullLog);
    } else {
      return IDS_PTZ_INPUT_ERROR;
    }
  }
  WriteLog(6, "Action: set preset number, PtzCmd=%s", command.c_str());
  Send(command);
  return 0;
}

CPtzPanelLogic::CallResult CPtzPanelLogic::CallPreset(const std::string& text,
                                                      const std::vector<std::string>& deleteList) {
  if (text.empty()) return {};
  if (m_host.ActivePaneShowsRelay()) {
    m_host.SetRelayPtzPreset(static_cast<int>(ptz::RelayPresetOp::Call), text);
    return {0, true};
  }
  std::string command;
  const int kind = CheckPresetInput(text, PluginLoaded(), deleteList);
  if (kind == 0) {
    const int number = SmallNumber(text);
    if (number < 1 || number > 255) return {IDS_PTZ_CALL_RANGE, false};
    command = PluginLoaded() ? PluginText("PreCall", 0, number, kPressNullLog)
                             : ptz::CallPresetCommandText(text).value_or(std::string());
  } else if (kind == 2) {
    const auto scan = ReadScanText(text);
    if (!scan || (scan->tail != "act" && scan->tail != "stop")) return {IDS_PTZ_INPUT_ERROR, false};
    command = PluginText(scan->tail == "act" ? "ActScan" : "StopScan", scan->scan, 0, kPressNullLog);
  }
  // Any other kind, such as a timed rule, builds no command: Send skips the empty text, and the
  // result is still {0, true}.
  WriteLog(6, "Action: call preset number, PtzCmd=%s", command.c_str());
  Send(command);
  return {0, true};
}

int CPtzPanelLogic::RemovePreset(const std::string& text) {
  // An empty selection is only logged; 0 means no message to show.
  if (text.empty()) {
    WriteLog(6, "CPTZDlg::OnBnClickedBtnDelPreset(): The delete preset number is empty.");
    return 0;
  }
  if (PluginLoaded()) {
    // With the plug-in loaded only "s<scan>@<preset>" texts are removed, presets 1-80 or 100-255;
    // anything else is an input error.
    const auto scan = text.find('@') != std::string::npos ? ReadScanText(text) : std::nullopt;
    if (!scan || !IsScanPreset(scan->tail, 255)) return IDS_PTZ_INPUT_ERROR;
    // This path checks the main pane, not the active one, and sends nothing to a relay pane.
    if (m_host.MainPaneShowsRelay()) return 0;
    const std::string command = PluginText("DelScan", scan->scan, std::atoi(scan->tail.c_str()), kPressNullLog);
    WriteLog(6, "Action: set preset number, PtzCmd=%s", command.c_str());
    Send(command);
    return 0;
  }
  if (m_host.ActivePaneShowsRelay()) {
    m_host.SetRelayPtzPreset(static_cast<int>(ptz::RelayPresetOp::Delete), text);
    return 0;
  }
  // Lower-cased so "S3" and "s3" both delete orbit rule 3; 's' maps to "DelOrbit" and 'o' to
  // "DelScan", as in AddPreset.
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  std::optional<std::string> command;
  if (first == 's' || first == 'o') {
    const std::string rule = Sub(text, 1, 1);
    // Only the character after the letter counts, 1 to 8; "s0", "s9" or "sx" return 0 without
    // sending. A text starting with any other letter deletes a preset by its whole text.
    if (!AllDigits(rule) || rule == "0" || rule == "9") return 0;
    command = ptz::DeleteCommandText(first == 's' ? "DelOrbit" : "DelScan", rule);
  } else {
    command = ptz::DeleteCommandText("clearpreset", text);
  }
  if (!command) return 0;
  WriteLog(6, "Action: delete preset, PtzCmd=%s", command->c_str());
  Send(*command);
  return 0;
}
