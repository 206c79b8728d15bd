/*
 * Reads and writes the keyboard's one-line parameter file in the program folder and converts that
 * line both ways. ParseKeyboardParams turns it into port codes by field position.
 * ScanKeyboardPageValues pulls the raw values the settings page shows. FormatKeyboardParamsLine
 * builds the line that Save writes, and KeyboardListIndex maps a value to its list entry.
 */
#include "live/keyboard/keyboard_params.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/config_files/config_xml.h"
#include "core/text/text_convert.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

std::string KeyboardParamsPath() { return paths::ProgramFolder() + kKeyboardParamsFileName; }

bool ReadKeyboardParamsLine(CString& line) {
  const std::string path = KeyboardParamsPath();
  const int64_t size = fileapi::Size(path);
  // Files under the minimum size count as absent; at most kKeyboardParamsMaxLine bytes are read
  // and the text ends at the first CR or LF, so only the first line is used; on false `line` is
  // left as it was.
  if (size < static_cast<int64_t>(kKeyboardParamsMinSize)) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(fileapi::OpenDataFile(path), fclose);
  if (!file) return false;
  char buffer[kKeyboardParamsMaxLine];
  const size_t count = fread(buffer, 1, sizeof buffer, file.get());
  line.assign(buffer, count);
  const size_t end = line.find_first_of("\r\n");
  if (end != CString::npos) line.resize(end);
  return true;
}

bool WriteKeyboardParamsLine(const CString& line) {
  // The bytes are written as given, with no line end added.
  return WriteProgramFile(KeyboardParamsPath(), line.data(), line.size());
}

namespace {

// The text after the first "=" of a field ("" when it has none).
CString FieldValue(const CString& field) {
  // "BandRate=9600" gives "9600"; a field without '=' gives an empty text.
  const size_t equals = field.find('=');
  return equals == CString::npos ? CString() : field.substr(equals + 1);
}

int StopBitsCode(const CString& tenths) {
  // The file holds stop bits in tenths: "15" and "20"; any other text, "10" included, means one.
  if (tenths == "15") return kStopBitsOneAndHalf;
  if (tenths == "20") return kStopBitsTwo;
  return kStopBitsOne;
}

int ParityCode(const CString& word) {
  if (word == "ODD") return kParityOdd;
  if (word == "EVEN") return kParityEven;
  if (word == "MARK") return kParityMark;
  if (word == "SPACE") return kParitySpace;
  return kParityNone;
}

int FlowControlCode(const CString& word) {
  if (word == "HARDWARE") return kFlowHardware;
  if (word == "SOFTWARE") return kFlowSoftware;
  return kFlowNone;
}

}  // namespace

int ParseKeyboardParams(const CString& line, KeyboardParams& out) {
  CStringArray fields;
  const int count = SplitString(line, ",", FALSE, &fields);
  // A line without exactly the expected field count leaves `out` untouched and returns the count
  // found.
  if (count != kKeyboardParamsFieldCount) return count;
  KeyboardParams params;
  // Fields are read by position: the names before '=' are not checked, and atoi turns a
  // non-numeric value into 0.
  params.Switch = atoi(FieldValue(fields[0]).c_str());
  params.COMPort = atoi(FieldValue(fields[1]).c_str());
  params.BandRate = atoi(FieldValue(fields[2]).c_str());
  params.DataBits = atoi(FieldValue(fields[3]).c_str());
  params.StopBits = StopBitsCode(FieldValue(fields[4]));
  params.Verify = ParityCode(FieldValue(fields[5]));
  params.FlowControl = FlowControlCode(FieldValue(fields[6]));
  out = params;
  return count;
}

KeyboardPageValues ScanKeyboardPageValues(const CString& line) {
  KeyboardPageValues values;
  char verify[kKeyboardParamsMaxLine + 1] = "";
  char flow[kKeyboardParamsMaxLine + 1] = "";
  // Scanning stops at the first text that does not match, so later fields are not set and the two
  // words stay empty when not reached; the usual line gives 0, 1, 9600, 8, 10, "NONE", "NONE".
  sscanf(line.c_str(), "Switch=%d,COMPort=%d,BandRate=%d,DataBits=%d,StopBits=%d,Verify=%127[^,],FlowControl=%127[^,]",
         &values.Switch, &values.COMPort, &values.BandRate, &values.DataBits, &values.StopBits, verify, flow);
  values.Verify = verify;
  values.FlowControl = flow;
  return values;
}

CString FormatKeyboardParamsLine(int nSwitch, const CString& port, int bandRate, int dataBits, int stopBits,
                                 const CString& verify, const CString& flowControl) {
  char head[96];
  snprintf(head, sizeof head, "Switch=%d,COMPort=", nSwitch);
  char middle[96];
  snprintf(middle, sizeof middle, ",BandRate=%d,DataBits=%d,StopBits=%d,Verify=", bandRate, dataBits, stopBits);
  // Switch 1, port "3", 9600, 8, 10, "NONE", "NONE" gives
  // "Switch=1,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE"; the
  // port text goes in unchecked.
  return head + port + middle + verify + ",FlowControl=" + flowControl;
}

int KeyboardListIndex(std::span<const int> values, int value) {
  // The first match wins; -1 when the value is absent, which leaves a list with no choice shown.
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return -1;
}

int KeyboardListIndex(std::span<const char* const> words, const CString& word) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (word == words[i]) return static_cast<int>(i);
  }
  return -1;
}
