#include "live/audio/broadcast_info.h"

#include <tinyxml.h>

#include <optional>
#include <tuple>

#include "core/config_files/config_xml.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"

namespace {

constexpr size_t kDefaultBlockSize = 2048;
constexpr const char* kDefaultDocument =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"0\">\n</BroadcastList>";

std::string BroadcastFilePath() { return ConfigFilePath("BroadcastInfo.xml"); }

const char* TextAttribute(const TiXmlElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value ? value : "";
}

// Edits the file's DevInfo elements in place: `edit` returns 1 when it changed
// an element, 2 when the element goes. The number of elements changed or
// removed; the file is written only when there is one, -1 when that failed.
// A missing file names no device.
template <class Edit>
int EditBroadcastFile(Edit edit) {
  const std::string path = BroadcastFilePath();
  if (!fileapi::Exists(path)) return 0;
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return -1;
  TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  int edited = 0;
  for (TiXmlElement* e = root->FirstChildElement("DevInfo"); e;) {
    TiXmlElement* next = e->NextSiblingElement("DevInfo");
    const int result = edit(*e);
    if (result == 2) root->RemoveChild(e);
    if (result != 0) ++edited;
    e = next;
  }
  if (edited == 0) return 0;
  return SaveConfigXml(doc, path) ? edited : -1;
}

// The record of g_lstDevInfo that a broadcast entry names (an NVR's own
// record never), or null.
const DevInfo* BroadcastRecord(std::string_view devId, std::string_view devName) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevId) != devId || FixedTextView(dev.DevName) != devName) continue;
    if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel < 1) continue;
    return &dev;
  }
  return nullptr;
}

}  // namespace

std::string BroadcastLabel(const DevInfo& dev) { return BroadcastLabel(ToBroadcastDevice(dev)); }

std::string BroadcastLabel(const BroadcastDevice& dev) {
  if (dev.devType == kDevTypeNvr) return dev.devId + "-" + dev.devName;
  return dev.devName;
}

BroadcastDevice ToBroadcastDevice(const DevInfo& dev) {
  return BroadcastDevice{FixedText(dev.DevId), FixedText(dev.DevName), dev.DevType};
}

int LoadBroadcastInfo(BroadcastSettings& settings) {
  settings.devices.clear();
  const std::string path = BroadcastFilePath();
  TiXmlDocument doc;
  if (!LoadStoreOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize, "BroadcastList") &&
      !LoadStoreOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize, "BroadcastList")) {
    return -1;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  int audio = 0;
  root->QueryIntAttribute("audio", &audio);
  settings.audio = audio != 0 ? kBroadcastG711 : kBroadcastAac;

  bool rewrite = false;  // a renamed device named as it was, or one no longer there
  {
    CsLock lock(&g_csAppData);
    for (const TiXmlElement* e = root->FirstChildElement("DevInfo"); e; e = e->NextSiblingElement("DevInfo")) {
      std::string devId = TextAttribute(e, "DevId");
      std::string devName = TextAttribute(e, "DevName");
      // A device renamed after the file was written: the key it has now.
      if (const std::optional<DevKey> now = CurrentKeyOf(devId, devName)) {
        std::tie(devId, devName) = *now;
        rewrite = true;
      }
      const DevInfo* dev = BroadcastRecord(devId, devName);
      if (dev != nullptr) {
        settings.devices.push_back(ToBroadcastDevice(*dev));
      } else if (DeviceStoresHeld()) {
        // An unread device list names no device: the list keeps it as the
        // file names it (a broadcast finds no record of it meanwhile).
        settings.devices.push_back(BroadcastDevice{devId, devName, 0});
      }
      rewrite = rewrite || dev == nullptr;
    }
  }
  // A device no longer there (deleted, or a stream gone in a change, while
  // the program ended before this file was written) is forgotten, so that no
  // later device of its name takes its place. An unread device list names no
  // device: the file stays as it is then (device_store_hold.h).
  if (rewrite && !DeviceStoresHeld()) {
    EditBroadcastFile([](TiXmlElement& e) {
      const std::optional<DevKey> now = CurrentKeyOf(TextAttribute(&e, "DevId"), TextAttribute(&e, "DevName"));
      const std::string devId = now ? now->first : TextAttribute(&e, "DevId");
      const std::string devName = now ? now->second : TextAttribute(&e, "DevName");
      if (BroadcastRecord(devId, devName) == nullptr) return 2;
      if (!now) return 0;
      e.SetAttribute("DevId", devId.c_str());
      e.SetAttribute("DevName", devName.c_str());
      return 1;
    });
  }
  return 0;
}

int SaveBroadcastInfo(const BroadcastSettings& settings) {
  const std::string path = BroadcastFilePath();
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return -1;
  TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  root->Clear();
  root->SetAttribute("audio", settings.audio == kBroadcastG711 ? 1 : 0);
  for (const BroadcastDevice& dev : settings.devices) {
    auto* element = new TiXmlElement("DevInfo");
    element->SetAttribute("DevId", dev.devId.c_str());
    element->SetAttribute("DevName", dev.devName.c_str());
    root->LinkEndChild(element);
  }
  return SaveConfigXml(doc, path) ? 0 : -1;
}

int FollowKeyInBroadcastInfo(const DevKeyChange& change) {
  return EditBroadcastFile([&change](TiXmlElement& e) {
    const std::string_view devId = TextAttribute(&e, "DevId");
    if (!change.Names(devId)) return 0;
    if (change.Goes(devId, TextAttribute(&e, "DevName"))) return 2;  // a stream or channel gone in the change
    const auto [newId, newName] = change.Follow(devId, TextAttribute(&e, "DevName"));
    e.SetAttribute("DevId", newId.c_str());
    e.SetAttribute("DevName", newName.c_str());
    return 1;
  });
}

int FollowKeyInBroadcastSettings(BroadcastSettings& settings, const DevKeyChange& change) {
  int followed = 0;
  std::erase_if(settings.devices, [&](BroadcastDevice& dev) {
    if (!change.Names(dev.devId)) return false;
    ++followed;
    if (change.Goes(dev.devId, dev.devName)) return true;
    std::tie(dev.devId, dev.devName) = change.Follow(dev.devId, dev.devName);
    return false;
  });
  return followed;
}

int ForgetInBroadcastSettings(BroadcastSettings& settings, const char* devId, const char* devName) {
  return static_cast<int>(std::erase_if(
      settings.devices, [&](const BroadcastDevice& dev) { return dev.devId == devId && dev.devName == devName; }));
}

int ForgetInBroadcastInfo(const char* devId, const char* devName) {
  return EditBroadcastFile([&](TiXmlElement& e) {
    return std::string_view(TextAttribute(&e, "DevId")) == devId &&
                   std::string_view(TextAttribute(&e, "DevName")) == devName
               ? 2
               : 0;
  });
}

int ForgetUnlistedInBroadcastSettings(BroadcastSettings& settings) {
  CsLock lock(&g_csAppData);
  return static_cast<int>(std::erase_if(settings.devices, [](BroadcastDevice& dev) {
    const DevInfo* record = BroadcastRecord(dev.devId, dev.devName);
    if (record != nullptr) dev.devType = record->DevType;
    return record == nullptr;
  }));
}

int ForgetUnlistedInBroadcastInfo() {
  CsLock lock(&g_csAppData);
  return EditBroadcastFile([](TiXmlElement& e) {
    return BroadcastRecord(TextAttribute(&e, "DevId"), TextAttribute(&e, "DevName")) == nullptr ? 2 : 0;
  });
}
