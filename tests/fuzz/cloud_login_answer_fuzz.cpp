// Feeds arbitrary text to the readers of the cloud account service's answers,
// as a broken or hostile service sends them: the first byte picks the reader,
// the rest is the text. The login answer replaces the device list with the
// account's devices (never two of one serial number; the record schemes are
// read again from a program folder of the target's own); a device's
// registration text gives its addresses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "core/devices/cloud_device.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "fuzz_program_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    g_lstDevInfo.clear();
    if (ApplyCloudAnswer(text.c_str()) == 0) {
      std::set<std::string> serials;
      for (const DevInfo& dev : g_lstDevInfo) {
        if (!serials.insert(std::string(dev.DevSN, strnlen(dev.DevSN, sizeof dev.DevSN))).second) __builtin_trap();
      }
    }
    g_lstDevInfo.clear();
    FreeRecSchemeList();
  } else {
    const CloudNetwork network = ReadCloudNetwork(text.c_str());
    if (network.ip.size() > text.size()) __builtin_trap();
  }
  return 0;
}
