// Feeds arbitrary text to Harlen's readers of an NVR's replies, as a broken or
// hostile NVR sends them: the first byte picks the reader, the rest is the
// text. The whole configuration fills the records (and save-all prints them
// again, and once more after an edit, merged into the NVR's own texts); the
// control replies (device time, format progress, disk states,
// stream rates, online users) fill theirs; the manual record window's and the
// IP channel window's sections and the camera search fill theirs (an edit of
// the first two merged into the NVR's text as well); and a
// configuration file to import, written to a file of the target's own, is
// read as the system page reads it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "common/temp_folder.h"
#include "harlen/link/main/config_transfer.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/ipc_channel.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/nvr_ctrl_loader.h"
#include "harlen/link/sections/section_lists.h"
#include "harlen/link/xml/harlen_trace.h"
#include "harlen/link/xml/section_merge.h"
#include "harlen/link/xml/section_xml.h"

namespace {

TempFolder& Folder() {
  static TempFolder folder;
  return folder;
}

void Quiet(const std::string&, void*) {}

void ReadControl(int which, std::string_view text) {
  CNvrCtrlLoader loader;
  static DeviceTime time;
  static FormatProgress progress;
  static DiskStatus disks;
  static StreamRates rates;
  static OnlineUsers users;
  switch (which) {
    case 0: loader.Load_settime(text, time); break;
    case 1: loader.Load_formatprogress(text, progress); break;
    case 2: loader.Load_status_disk(text, disks); break;
    case 3: loader.Load_status_coderate(text, rates); break;
    default: loader.Load_status_onlineuser(text, users); break;
  }
}

void ReadWindowSection(int which, std::string_view text) {
  TiXmlDocument doc;
  if (!ParseXmlText(text, doc)) return;
  CHarlenLoader loader;
  static RecordDrivenList driven;
  static IpcChannelTable table;
  static IpcSearchList found;
  CHarlenSaveString saver;
  std::string base, mine;
  if (which == 0 && loader.LoadRecordDriven(doc.RootElement(), driven) == 0) {
    saver.SaveConfRecordDriven(driven, base);
    driven.entries[0].mode ^= 1;  // a mode changed, a channel switched on or off
    driven.entries[1].used ^= 1;
    saver.SaveConfRecordDriven(driven, mine);
  }
  if (which == 1 && loader.LoadConfIPCChannel(doc.RootElement(), table) == 0) {
    saver.SaveConfIPCChannel(table, base);
    table.entries[0].port ^= 1;
    table.entries[2].chanid = table.entries[2].chanid != 0 ? 0 : 3;
    saver.SaveConfIPCChannel(table, mine);
  }
  if (which == 2) loader.LoadAllFindroHeadInfo(doc.RootElement(), found);
  if (!base.empty()) MergeSectionEdit(base, mine, text, SectionListRules());
}

// An edit of each record, as the pages make them: a value changed and a row
// switched on or off, taken out or added.
void EditRecords() {
  g_ChannelCfg.display[0].brightness ^= 1;
  g_ChannelCfg.display[2].loaded ^= 1;
  g_ChannelCfg.recordParam.entries[0].enable ^= 1;
  g_ChannelCfg.pictureScheme.count = g_ChannelCfg.pictureScheme.count > 0 ? g_ChannelCfg.pictureScheme.count - 1 : 1;
  g_NetworkCfg.MTU ^= 1;
  g_DdnsCfg.port ^= 1;
  g_NtpCfg.interval ^= 1;
  g_EmailCfg.count = g_EmailCfg.count > 0 ? g_EmailCfg.count - 1 : 1;
  g_ManageHostsCfg.vemo.port ^= 1;
  g_SystemParam.monitorcfg.brightness ^= 1;
  g_UserCfg.count = g_UserCfg.count > 0 ? g_UserCfg.count - 1 : 1;
  g_CommonCfg.holidayCount = g_CommonCfg.holidayCount < kHolidayPeriods ? g_CommonCfg.holidayCount + 1 : 0;
  g_AlarmLinkage.sysAlarm[0].VoiceAlarm ^= 1;
}

void ReadImport(const std::string& text) {
  const std::string file = Folder().File("import.xml");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  std::string printed;
  if (ReadImportFile(file, printed) == ImportResult::kOk && printed.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetHarlenTraceSink(&Quiet, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int which = data[0] % 10;
  if (which == 0) {
    NvrLoadedSections loaded;
    if (LoadWholeConfig(text, GlobalNvrConfig(), &loaded)) {
      SaveAllSections(GlobalNvrConfig());
      EditRecords();
      for (const auto& [section, written] : SaveAllSections(GlobalNvrConfig())) loaded.TextToSend(section, written);
    }
  } else if (which <= 5) {
    ReadControl(which - 1, text);
  } else if (which <= 8) {
    ReadWindowSection(which - 6, text);
  } else {
    ReadImport(text);
  }
  return 0;
}
