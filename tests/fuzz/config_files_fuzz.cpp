// Feeds arbitrary bytes to the configuration files read at start-up, as a
// damaged or hand-edited file holds them: the first byte picks the file
// (devices, users, record schemes, the last screen state, relay servers,
// cascade devices, forwarding settings, the relay devices' former names and
// their servers' last lists), the rest is its content in the
// program folder's "Config". The store reads it into its lists, writes them
// back where it writes, and reads the file again.
//
// The program folder is one temporary folder for the process; its "Config" is
// made anew and every global list and setting of the stores is set back to its
// start value for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "core/config_test_env.h"
#include "core/devices/dev_info_fields.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/dev_info_store_testing.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "core/stores/user_info_store.h"
#include "core/text/fixed_text.h"
#include "fuzz_program_folder.h"
#include "relay/forward/forward_info.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "relay/remote_dev_info.h"

namespace {

// The stored fields of two records (texts up to their zero) are the same.
bool StoredFieldsEqual(const DevInfo& a, const DevInfo& b) {
  auto same = [&](std::span<const XmlField> fields, const void* x, const void* y) {
    for (const XmlField& f : fields) {
      const char* p = static_cast<const char*>(x) + f.offset;
      const char* q = static_cast<const char*>(y) + f.offset;
      if (f.size ? strncmp(p, q, f.size) != 0 : std::memcmp(p, q, sizeof(int)) != 0) return false;
    }
    return true;
  };
  if (!same(kDevFields, &a, &b)) return false;
  for (int k = 0; k < kAlarmLinkCount; ++k) {
    if (!same(kAlarmLinkFields, &a.AlarmLink[k], &b.AlarmLink[k])) return false;
  }
  return true;
}

void WriteConfig(const char* name, const uint8_t* data, size_t size) {
  const std::string config = FuzzProgramFolder().File("Config");
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  std::filesystem::create_directory(config);
  std::ofstream out(config + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The store tests' reset of every global list and setting.
struct StoreGlobals : ConfigTest {
  using ConfigTest::ResetGlobals;
};

void ResetAll() {
  StoreGlobals::ResetGlobals();
  g_lstVssInfo.clear();
  ResetRelayFormerNames();
}

// A device file read straight from its text must give what the parsed
// document gives (the text reading leaves every form it does not know to the
// parser).
void LoadBothWays(const uint8_t* data, size_t size) {
  WriteConfig("DevInfo.xml", data, size);
  const int quickResult = LoadDevInfo();
  const std::list<DevInfo> quickDevices = g_lstDevInfo;
  const std::list<DevGroupInfo> quickGroups = g_lstDevGroupInfo;
  const int quickAudio = g_bAlarmAudio;
  ResetAll();
  WriteConfig("DevInfo.xml", data, size);
  SetDevInfoQuickReadForTest(false);
  const int parsedResult = LoadDevInfo();
  SetDevInfoQuickReadForTest(true);
  bool same = quickResult == parsedResult && quickAudio == g_bAlarmAudio &&
              quickDevices.size() == g_lstDevInfo.size() && quickGroups.size() == g_lstDevGroupInfo.size();
  for (auto a = quickDevices.cbegin(), b = g_lstDevInfo.cbegin(); same && a != quickDevices.end(); ++a, ++b) {
    same = StoredFieldsEqual(*a, *b);
  }
  for (auto a = quickGroups.cbegin(), b = g_lstDevGroupInfo.cbegin(); same && a != quickGroups.end(); ++a, ++b) {
    same = std::strcmp(a->GroupName, b->GroupName) == 0 && a->nType == b->nType;
  }
  if (!same) abort();
  ResetAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetAll();
  const uint8_t* content = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 8) {
    case 0:
      LoadBothWays(content, length);
      WriteConfig("DevInfo.xml", content, length);
      LoadDevInfo();
      SaveDevInfo();
      g_lstDevInfo.clear();
      g_lstDevGroupInfo.clear();
      LoadDevInfo();
      break;
    case 1:
      WriteConfig("UserInfo.xml", content, length);
      LoadUserInfo();
      SaveUserInfo();
      ResetAll();
      LoadUserInfo();
      break;
    case 2:
      WriteConfig("RecInfo.xml", content, length);
      LoadRecInfo();
      SaveRecInfo();
      FreeRecSchemeList();
      LoadRecInfo();
      break;
    case 3:
      WriteConfig("Recover.xml", content, length);
      CopyFixedText(g_szCurUser, "admin");
      LoadRecoverInfo();
      SaveRecoverInfo();
      g_lstSurStatus.clear();
      LoadRecoverInfo();
      break;
    case 4: {
      WriteConfig("VssInfo.xml", content, length);
      std::vector<VssServerEntry> servers;
      ReadVssInfoFile(&servers);
      break;
    }
    case 5: {
      WriteConfig("RemoteDevInfo.xml", content, length);
      std::vector<RemoteDevEntry> entries;
      LoadRemoteDevInfo([&](const RemoteDevEntry& entry) { entries.push_back(entry); });
      SaveRemoteDevInfo();
      LoadRemoteDevInfo(nullptr);
      break;
    }
    case 6: {
      WriteConfig("ForwardInfo.xml", content, length);
      ForwardSettings settings;
      if (LoadForwardInfo(&settings)) SaveForwardInfo(settings);
      LoadForwardInfo(&settings);
      break;
    }
    default: {
      // Read, a server's list compared with what it holds and written back,
      // and read again.
      WriteConfig("RelayFormerNames.xml", content, length);
      LoadRelayFormerNames();
      RelayDeviceEntry gate;
      gate.nType = 1;
      CopyFixedText(gate.MACAddr, "00-11-22-33-44-01");
      CopyFixedText(gate.IPAddr, "10.0.0.1");
      CopyFixedText(gate.DevName, "Gate");
      CopyFixedText(gate.DevSN, "SN1");
      NoteRelayDeviceList("192.168.1.20", 8899, {gate}, 1767600000);
      ResetRelayFormerNames();
      RelayKeySpans();
      break;
    }
  }
  CloseLogFile();
  ResetAll();
  return 0;
}
