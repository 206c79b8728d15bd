/*
 * Builds the PTZ command texts. Table lookups map panel button and advanced-list indexes to words,
 * and XmlForm with Element assembles the "<xml>…</xml>" texts with a fixed run of whitespace
 * between elements. Builders that take free text pass their result through Bounded, so anything
 * over kPtzCommandTextMax becomes std::nullopt. TransCommandText uses newlines instead of runs,
 * WrapForNvrChannel prefixes a channel id, and ParsePresetListAnswer splits a camera's
 * "^"-separated answer. No state is kept; all tables are constexpr.
 */
#include "live/ptz/ptz_command_text.h"

#include <algorithm>
#include <array>

namespace ptz {
namespace {

// Runs of tabs and blanks between the elements. Receivers parse the texts as
// XML, but each form keeps its own run so the bytes stay the same as cameras
// have always received them.
constexpr std::string_view kRunMove = "\t\t\t\t\t\t\t\t   ";      // movement and lens
constexpr std::string_view kRun7x2 = "\t\t\t\t\t\t\t  ";          // stop, set, ScanOn/ScanOff
constexpr std::string_view kRunCall = "\t\t\t\t\t\t\t   ";        // call preset
constexpr std::string_view kRunDelete = "\t\t\t\t\t   ";          // delete
constexpr std::string_view kRunAdvanced = "\t\t\t\t\t\t  ";       // advanced words
// AdvancedCommandText picks this run by the word "BLCOff" alone; every other advanced word uses
// kRunAdvanced or kRun7x2.
constexpr std::string_view kRunBlcOff = "\t\t\t               ";  // "BLCOff" only

// The position is the panel button index PtzButtonAt looks up. The first four carry withSpeeds, so
// ButtonCommandText sends them as movement texts and the rest as lens texts.
constexpr std::array<PtzButton, kPtzButtonCount> kButtons = {{
    {"up", "up", 1, true},
    {"left", "left", 3, true},
    {"right", "right", 4, true},
    {"down", "down", 2, true},
    {"IrisOpenAutoOff", "Iris+", 10, false},
    {"IrisCloseAutoOff", "Iris-", 11, false},
    {"FocusFarAutoOff", "Focus+", 12, false},
    // The zoom buttons give the plug-in the word of the opposite sign.
    {"zoomtele", "Zoom-", 14, false},
    {"FocusNearAutoOff", "Focus-", 13, false},
    {"zoomwide", "Zoom+", 15, false},
}};

// The position is the advanced list index. Its stringId fills the panel's list, and
// RelayAdvanceCode(i) gives i + 1. Only ScanOn and ScanOff carry a plug-in word here.
constexpr std::array<PtzAdvanced, kPtzAdvancedXmlCount> kAdvanced = {{
    {360, "BLCOff", nullptr},    {361, "BLCOn", nullptr},     {362, "MirrorOff", nullptr},  {363, "MirrorOn", nullptr},
    {364, "FreezeOff", nullptr}, {365, "FreezeOn", nullptr},  {366, "StepsZOff", nullptr},  {367, "StepsZOn", nullptr},
    {368, "ScreenOff", nullptr}, {369, "ScreenOn", nullptr},  {370, "Min.SenOff", nullptr}, {371, "Min.SenOn", nullptr},
    {372, "ILLOff", nullptr},    {373, "ILLOn", nullptr},     {374, "CamReset", nullptr},   {375, "AWBOn", nullptr},
    {376, "AWBOff", nullptr},    {377, "RWB", nullptr},       {378, "BWB", nullptr},        {379, "MWB", nullptr},
    {380, "GWB", nullptr},       {381, "InitSet", nullptr},   {382, "Menu", nullptr},       {389, "Orbit", nullptr},
    {390, "OrbitStop", nullptr}, {391, "ScanBegin", nullptr}, {392, "ScanEnd", nullptr},    {393, "ScanOn", "AutoScan"},
    {394, "ScanOff", "stop"},    {395, "TrackOn", nullptr},   {396, "TrackOff", nullptr},   {397, "PathOn", nullptr},
    {398, "PathOff", nullptr},   {399, "Wiper1On", nullptr},  {423, "Wiper1Off", nullptr},  {424, "Wiper2On", nullptr},
    {425, "Wiper2Off", nullptr}, {1409, "BLCAuto", nullptr},  {1410, "WDROn", nullptr},     {1411, "WDROff", nullptr},
}};

// Plug-in words of the auxiliary switches, entries 40..57: Open1, Close1, ... Close9.
constexpr std::array<const char*, kPtzAdvancedCount - kPtzAdvancedXmlCount> kAuxiliaryWords = {
    "Open1",  "Close1", "Open2",  "Close2", "Open3",  "Close3", "Open4",  "Close4", "Open5",
    "Close5", "Open6",  "Close6", "Open7",  "Close7", "Open8",  "Close8", "Open9",  "Close9"};

// Builds "<xml>" run "<cmd>word</cmd>" run ... run "</xml>" from the inner
// elements, each followed by the run.
std::string XmlForm(std::string_view run, std::string_view word, std::initializer_list<std::string_view> inner = {}) {
  // Example: XmlForm(run, "stop") gives "<xml>", run, "<cmd>stop</cmd>", run, "</xml>". With two
  // inner elements a and b, a, run, b, run come before "</xml>".
  std::string text = "<xml>";
  text += run;
  text += "<cmd>";
  text += word;
  text += "</cmd>";
  text += run;
  for (std::string_view element : inner) {
    text += element;
    text += run;
  }
  text += "</xml>";
  return text;
}

// Name and value are copied verbatim. Example: Element("flag", "1") gives "<flag>1</flag>".
std::string Element(std::string_view name, std::string_view value) {
  std::string text = "<";
  text += name;
  text += ">";
  text += value;
  text += "</";
  text += name;
  text += ">";
  return text;
}

std::optional<std::string> Bounded(std::string text) {
  // 255 characters pass; 256 or more give std::nullopt.
  if (text.size() > kPtzCommandTextMax) return std::nullopt;
  return text;
}

}  // namespace

const PtzButton* PtzButtonAt(int index) {
  if (index < 0 || index >= kPtzButtonCount) return nullptr;
  return &kButtons[static_cast<size_t>(index)];
}

std::optional<PtzAdvanced> PtzAdvancedAt(int index) {
  if (index < 0 || index >= kPtzAdvancedCount) return std::nullopt;
  // Index 41 gives kAuxiliaryWords[1], "Close1", with stringId 0 and no XML word.
  if (index < kPtzAdvancedXmlCount) return kAdvanced[static_cast<size_t>(index)];
  // The auxiliary entries come from the plug-in's settings and have no string id.
  return PtzAdvanced{0, nullptr, kAuxiliaryWords[static_cast<size_t>(index - kPtzAdvancedXmlCount)]};
}

// Example: 0 becomes 1 and 12 becomes 10.
int ClampPtzSpeed(int speed) { return std::clamp(speed, kPtzSpeedMin, kPtzSpeedMax); }

std::optional<std::string> ButtonCommandText(int index, int panSpeed, int tiltSpeed) {
  const PtzButton* button = PtzButtonAt(index);
  if (button == nullptr) return std::nullopt;
  if (button->withSpeeds) return MovementCommandText(button->xmlWord, panSpeed, tiltSpeed);
  return LensCommandText(button->xmlWord);
}

std::string MovementCommandText(std::string_view word, int panSpeed, int tiltSpeed) {
  // Example: MovementCommandText("up", 0, 15) carries panspeed 1 and tiltspeed 10.
  return XmlForm(kRunMove, word,
                 {Element("panspeed", std::to_string(ClampPtzSpeed(panSpeed))),
                  Element("tiltspeed", std::to_string(ClampPtzSpeed(tiltSpeed)))});
}

std::string LensCommandText(std::string_view word) { return XmlForm(kRunMove, word); }

std::string StopCommandText() { return XmlForm(kRun7x2, "stop"); }

std::optional<std::string> AdvancedCommandText(int index) {
  std::optional<PtzAdvanced> entry = PtzAdvancedAt(index);
  // The auxiliary entries 40..57 have no XML word, so they give std::nullopt here and reach
  // cameras only through the plug-in words.
  if (!entry || entry->xmlWord == nullptr) return std::nullopt;
  const std::string_view word = entry->xmlWord;
  if (word == "BLCOff") return XmlForm(kRunBlcOff, word);
  if (word == "ScanOn" || word == "ScanOff") return XmlForm(kRun7x2, word);
  return XmlForm(kRunAdvanced, word);
}

std::optional<std::string> SetPresetCommandText(std::string_view preset) {
  return Bounded(XmlForm(kRun7x2, "setpreset", {Element("preset", preset), Element("flag", "1")}));
}

std::optional<std::string> SetTimedCommandText(std::string_view word, std::string_view rule, std::string_view begin,
                                               std::string_view end) {
  // The range element has no runs inside it. Example: begin "08:00" and end "09:00" give
  // "<r><b>08:00</b><e>09:00</e></r>", placed as the third inner element.
  const std::string range = "<r>" + Element("b", begin) + Element("e", end) + "</r>";
  return Bounded(XmlForm(kRun7x2, word, {Element("preset", rule), Element("flag", "1"), range}));
}

std::optional<std::string> CallPresetCommandText(std::string_view preset) {
  return Bounded(XmlForm(kRunCall, "callpreset", {Element("preset", preset)}));
}

std::optional<std::string> DeleteCommandText(std::string_view word, std::string_view preset) {
  return Bounded(XmlForm(kRunDelete, word, {Element("preset", preset)}));
}

std::optional<std::string> TransCommandText(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // The fixed parts take 43 characters and each byte adds two. Up to 106 bytes fit in 255 (43 +
  // 212); 107 bytes make 257 and are refused.
  std::string text = "<xml>\n<cmd>trans</cmd>\n<data>";
  for (uint8_t byte : bytes) {
    // The high nibble comes first, so byte 0x3A becomes "3a".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  text += "</data>\n</xml>";
  return Bounded(std::move(text));
}

std::optional<std::string> WrapForNvrChannel(int channel, std::string_view commandText) {
  // Only the command text is measured, so the wrapped result may exceed kPtzCommandTextMax by the
  // prefix. Example: channel 3 prefixes "<channelid>3</channelid>\n".
  if (commandText.size() > kPtzCommandTextMax) return std::nullopt;
  std::string text = "<channelid>" + std::to_string(channel) + "</channelid>\n";
  text += commandText;
  return text;
}

std::vector<PresetListEntry> ParsePresetListAnswer(std::string_view answer) {
  std::vector<PresetListEntry> entries;
  size_t start = answer.find('^');
  if (start == std::string_view::npos) return entries;
  ++start;
  // Example: "hdr^1^2#^^x" gives "1" and "2#" (a rule). The empty entry between the adjacent "^"
  // is skipped, and the unterminated "x" is dropped.
  for (size_t end = answer.find('^', start); end != std::string_view::npos;
       start = end + 1, end = answer.find('^', start)) {
    std::string_view entry = answer.substr(start, end - start);
    if (entry.empty()) continue;
    entries.push_back({std::string(entry), entry.find('#') != std::string_view::npos});
  }
  return entries;
}

}  // namespace ptz
