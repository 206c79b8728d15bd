#include "live/audio/broadcast_info.h"

#include <tinyxml.h>

#include <optional>
#include <tuple>

#include "core/app_data.h"
#include "core/config_xml.h"
#include "core/dev_info_store.h"
#include "core/dev_key_change.h"
#include "core/fixed_text.h"
#include "core/former_names.h"
#include "platform/file_api.h"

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
  if (!LoadConfigOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize) &&
      !LoadConfigOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize)) {
    return -1;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  int audio = 0;
  root->QueryIntAttribute("audio", &audio);
  settings.audio = audio != 0 ? kBroadcastG711 : kBroadcastAac;

  bool renamed = false;
  {
    CsLock lock(&g_csAppData);
    for (const TiXmlElement* e = root->FirstChildElement("DevInfo"); e; e = e->NextSiblingElement("DevInfo")) {
      std::string devId = TextAttribute(e, "DevId");
      std::string devName = TextAttribute(e, "DevName");
      // A device renamed after the file was written: the key it has now.
      if (const std::optional<DevKey> now = CurrentKeyOf(devId, devName)) {
        std::tie(devId, devName) = *now;
        renamed = true;
      }
      for (const DevInfo& dev : g_lstDevInfo) {
        if (FixedTextView(dev.DevId) != devId || FixedTextView(dev.DevName) != devName) continue;
        if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel < 1) continue;
        settings.devices.push_back(ToBroadcastDevice(dev));
        break;
      }
    }
  }
  if (renamed) {
    EditBroadcastFile([](TiXmlElement& e) {
      const std::optional<DevKey> now = CurrentKeyOf(TextAttribute(&e, "DevId"), TextAttribute(&e, "DevName"));
      if (!now) return 0;
      e.SetAttribute("DevId", now->first.c_str());
      e.SetAttribute("DevName", now->second.c_str());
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
    if (!change.Names(devId) || change.Goes(devId, TextAttribute(&e, "DevName"))) return 0;
    const auto [newId, newName] = change.Follow(devId, TextAttribute(&e, "DevName"));
    e.SetAttribute("DevId", newId.c_str());
    e.SetAttribute("DevName", newName.c_str());
    return 1;
  });
}

int FollowKeyInBroadcastSettings(BroadcastSettings& settings, const DevKeyChange& change) {
  int followed = 0;
  for (BroadcastDevice& dev : settings.devices) {
    if (!change.Names(dev.devId) || change.Goes(dev.devId, dev.devName)) continue;
    std::tie(dev.devId, dev.devName) = change.Follow(dev.devId, dev.devName);
    ++followed;
  }
  return followed;
}

int ForgetInBroadcastInfo(const char* devId, const char* devName) {
  return EditBroadcastFile([&](TiXmlElement& e) {
    return std::string_view(TextAttribute(&e, "DevId")) == devId && std::string_view(TextAttribute(&e, "DevName")) == devName
               ? 2
               : 0;
  });
}
