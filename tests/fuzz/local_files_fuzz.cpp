// Feeds arbitrary bytes to the live view's and the local settings' files, as a
// damaged or hand-edited file holds them: the first byte picks the file (the
// patrol plans, the broadcast list, the chosen PTZ protocol, the serial
// keyboard's settings line), the rest is its content in a program folder of
// the target's own. Each is read, written back where the program writes it,
// and read again; what a reader takes stays within its fields.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/logs/client_log.h"
#include "fuzz_program_folder.h"
#include "live/audio/broadcast_info.h"
#include "live/keyboard/keyboard_params.h"
#include "live/patrol/patrol_info.h"
#include "settings/local/ptz_protocol_file.h"

namespace {

void Write(const std::string& relative, const uint8_t* data, size_t size) {
  std::error_code ignored;
  std::filesystem::remove_all(FuzzProgramFolder().File("Config"), ignored);
  std::filesystem::create_directory(FuzzProgramFolder().File("Config"));
  std::ofstream out(FuzzProgramFolder().File(relative), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Patrols(const uint8_t* data, size_t size) {
  Write("Config/PatrolInfo.xml", data, size);
  std::vector<PatrolPlan> plans;
  if (LoadPatrolInfo(plans) != 0) return;
  if (!plans.empty()) SavePatrolPlan(plans, plans.front());
  std::vector<PatrolPlan> again;
  LoadPatrolInfo(again);
}

void Broadcast(const uint8_t* data, size_t size) {
  Write("Config/BroadcastInfo.xml", data, size);
  BroadcastSettings settings;
  if (LoadBroadcastInfo(settings) != 0) return;
  SaveBroadcastInfo(settings);
  BroadcastSettings again;
  LoadBroadcastInfo(again);
}

void PtzProtocol(const uint8_t* data, size_t size) {
  Write("Config/PtzProtocol.xml", data, size);
  const PtzProtocolChoice choice = ReadPtzProtocolChoice();
  if (choice.stored) WritePtzProtocolChoice(choice.index);
  ReadPtzProtocolChoice();
  ClearPtzProtocolChoice();
}

void Keyboard(const uint8_t* data, size_t size) {
  Write(kKeyboardParamsFileName, data, size);
  CString line;
  if (!ReadKeyboardParamsLine(line)) return;
  if (line.size() > kKeyboardParamsMaxLine) __builtin_trap();
  KeyboardParams params;
  ParseKeyboardParams(line, params);
  ScanKeyboardPageValues(line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 4) {
    case 0: Patrols(data + 1, size - 1); break;
    case 1: Broadcast(data + 1, size - 1); break;
    case 2: PtzProtocol(data + 1, size - 1); break;
    default: Keyboard(data + 1, size - 1); break;
  }
  CloseLogFile();
  return 0;
}
