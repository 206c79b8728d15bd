#include "core/stores/rec_scheme_store.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/config_files/config_xml.h"
#include "core/config_files/xml_fields.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"

std::list<RecSchemeInfo*> g_lstRecSchemeInfo;

namespace {

constexpr size_t kDefaultBlockSize = 2048;
constexpr const char* kDefaultDocument = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo />";

// The scheme's own fields in the writer's order (the devices and spans follow).
constexpr XmlField kSchemeFields[] = {
    VEMO_XML_TEXT(RecSchemeSettings, SchemeName),   VEMO_XML_TEXT(RecSchemeSettings, StoragePath1),
    VEMO_XML_TEXT(RecSchemeSettings, StoragePath2), VEMO_XML_TEXT(RecSchemeSettings, StoragePath3),
    VEMO_XML_INT(RecSchemeSettings, SaveDate),      VEMO_XML_INT(RecSchemeSettings, StorageScheme),
    VEMO_XML_INT(RecSchemeSettings, StartType),     VEMO_XML_INT(RecSchemeSettings, OnOff),
    VEMO_XML_INT(RecSchemeSettings, PreRecTime),    VEMO_XML_INT(RecSchemeSettings, RecFileTime),
    VEMO_XML_INT(RecSchemeSettings, DetRecTime),    VEMO_XML_INT(RecSchemeSettings, RecAudio),
    VEMO_XML_INT(RecSchemeSettings, RecStreamType),
};

// The device of g_lstDevInfo that a scheme's <DevName> names, or null.
const DevInfo* FindNamedDevice(const char* name, const char* devId) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) != name) continue;
    if (devId ? FixedTextView(dev.DevId) == devId : dev.DevType != kDevTypeNvr) return &dev;
  }
  return nullptr;
}

// The same, also for a key the device had before it was renamed (a file
// written before the change reached it): *renamed is set then.
const DevInfo* FindSchemeDevice(const char* name, const char* devId, bool* renamed) {
  if (const DevInfo* dev = FindNamedDevice(name, devId)) return dev;
  const std::optional<DevKey> now = devId ? CurrentKeyOf(devId, name) : std::nullopt;
  const std::optional<std::string> nowName = devId ? std::nullopt : CurrentNameOf(name);
  const DevInfo* dev = now       ? FindNamedDevice(now->second.c_str(), now->first.c_str())
                       : nowName ? FindNamedDevice(nowName->c_str(), nullptr)
                                 : nullptr;
  if (dev != nullptr) *renamed = true;
  return dev;
}

// What the file held that it no longer needs to hold: a device it names by a
// name a device had before (it is written under the name it has now), or one
// that is no longer there (it is forgotten).
struct SchemeFileChanges {
  bool renamed = false;
  int forgotten = 0;
};

void ReadDevices(const TiXmlElement* parent, RecSchemeInfo& scheme, SchemeFileChanges* changes) {
  for (const TiXmlElement* e = parent->FirstChildElement("DevName"); e; e = e->NextSiblingElement("DevName")) {
    if (const DevInfo* dev = FindSchemeDevice(GetNodeText(e), e->Attribute("DevId"), &changes->renamed)) {
      scheme.lstDev.push_back(*dev);
    } else if (DeviceStoresHeld()) {
      // An unread device list names no device: the scheme keeps the camera
      // as the file names it (it records nothing while no record of the list
      // has its key), so that what it holds is what the file holds.
      DevInfo kept;
      CopyFixedText(kept.DevName, GetNodeText(e));
      CopyFixedText(kept.DevId, e->Attribute("DevId") != nullptr ? e->Attribute("DevId") : "");
      scheme.lstDev.push_back(kept);
    } else {
      ++changes->forgotten;
    }
  }
}

void ReadTimes(const TiXmlElement* parent, RecSchemeInfo& scheme) {
  for (const TiXmlElement* r = parent->FirstChildElement("RecTime"); r; r = r->NextSiblingElement("RecTime")) {
    RecTime span;
    for (const TiXmlElement* e = r->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsElement(e, "TimeDuration")) span.TimeDuration = ElementInt(e);
      else if (IsElement(e, "DayOfWeek")) span.DayOfWeek = ElementInt(e);
      else if (IsElement(e, "StartTime")) ParseTimeOfDay(GetNodeText(e), span.StartTime);
      else if (IsElement(e, "EndTime")) ParseTimeOfDay(GetNodeText(e), span.EndTime);
    }
    scheme.lstRecTime.push_back(span);
  }
}

void ReadScheme(const TiXmlElement* element, RecSchemeInfo& scheme, SchemeFileChanges* changes) {
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "Dev")) ReadDevices(e, scheme, changes);
    else if (IsElement(e, "RecTimeList")) ReadTimes(e, scheme);
    else ReadXmlField(e, static_cast<RecSchemeSettings*>(&scheme), kSchemeFields);
  }
}

void WriteScheme(TiXmlElement* root, const RecSchemeInfo& scheme) {
  auto* element = new TiXmlElement("RecScheme");
  root->LinkEndChild(element);
  WriteXmlFields(element, static_cast<const RecSchemeSettings*>(&scheme), kSchemeFields);
  auto* devices = new TiXmlElement("Dev");
  element->LinkEndChild(devices);
  for (const DevInfo& dev : scheme.lstDev) {
    AppendTextElement(devices, "DevName", FixedText(dev.DevName).c_str())
        ->SetAttribute("DevId", FixedText(dev.DevId).c_str());
  }
  auto* times = new TiXmlElement("RecTimeList");
  element->LinkEndChild(times);
  for (const RecTime& span : scheme.lstRecTime) {
    auto* time = new TiXmlElement("RecTime");
    times->LinkEndChild(time);
    AppendIntElement(time, "TimeDuration", span.TimeDuration);
    AppendIntElement(time, "DayOfWeek", span.DayOfWeek);
    AppendTextElement(time, "StartTime", FormatTimeOfDay(span.StartTime).c_str());
    AppendTextElement(time, "EndTime", FormatTimeOfDay(span.EndTime).c_str());
  }
}

}  // namespace

void LoadRecInfo() {
  WriteLog(6, "AppInit: Get record info...");
  const std::string path = ConfigFilePath("RecInfo.xml");
  TiXmlDocument doc;
  if (!LoadStoreOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize, "RecInfo")) return;
  const TiXmlElement* root = doc.RootElement();
  if (!root) return;
  SchemeFileChanges changes;
  {
    CsLock lock(&g_csAppData);
    for (const TiXmlElement* e = root->FirstChildElement("RecScheme"); e; e = e->NextSiblingElement("RecScheme")) {
      auto scheme = std::make_unique<RecSchemeInfo>();
      ReadScheme(e, *scheme, &changes);
      g_lstRecSchemeInfo.push_back(scheme.release());
    }
  }
  // A device renamed after the file was last written names the device as it
  // is now from here on; one that is gone (deleted while the program ended
  // before this file was written) is forgotten, so that no later device of
  // its name takes its place. An unread device list names no device: the
  // file stays as it is then (device_store_hold.h).
  if ((changes.renamed || changes.forgotten > 0) && !DeviceStoresHeld()) {
    const bool saved = SaveRecInfo();
    WriteLog(saved ? 6 : 3, "AppInit: RecInfo.xml named %s%s%d device(s) no longer there: %s",
             changes.renamed ? "renamed devices by their former names" : "", changes.renamed ? " and " : "",
             changes.forgotten,
             saved ? "it names the devices as they are now" : "it could not be written, it follows at its next save");
  }
}

bool SaveRecInfo() {
  const std::string path = ConfigFilePath("RecInfo.xml");
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return false;
  if (TiXmlElement* root = doc.RootElement()) {
    root->Clear();
    CsLock lock(&g_csAppData);
    for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
      if (scheme) WriteScheme(root, *scheme);
    }
  }
  return SaveConfigXml(doc, path);
}

void FreeRecSchemeList() {
  CsLock lock(&g_csAppData);
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) delete scheme;
  g_lstRecSchemeInfo.clear();
}

int FollowKeyInRecSchemes(const DevKeyChange& change) {
  int followed = 0;
  CsLock lock(&g_csAppData);
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (!scheme) continue;
    for (DevInfo& entry : scheme->lstDev) {
      if (!change.Names(FixedTextView(entry.DevId))) continue;
      const auto [devId, devName] = change.Follow(FixedTextView(entry.DevId), FixedTextView(entry.DevName));
      if (const DevInfo* dev = FindDevInfo(devName.c_str(), devId.c_str())) {
        entry = *dev;
      } else {
        CopyFixedText(entry.DevId, devId.c_str());
        CopyFixedText(entry.DevName, devName.c_str());
        entry.pRtspEvent1 = nullptr;
        entry.pRtspEvent2 = nullptr;
        entry.RecFolder[0] = '\0';
      }
      ++followed;
    }
  }
  return followed;
}

int ForgetInRecSchemes(const char* devId, const char* devName) {
  size_t removed = 0;
  CsLock lock(&g_csAppData);
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (!scheme) continue;
    removed += scheme->lstDev.remove_if([&](const DevInfo& entry) {
      return FixedTextView(entry.DevId) == devId && FixedTextView(entry.DevName) == devName;
    });
  }
  return static_cast<int>(removed);
}

int ForgetUnlistedInRecSchemes() {
  size_t removed = 0;
  CsLock lock(&g_csAppData);
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (!scheme) continue;
    removed += scheme->lstDev.remove_if(
        [](const DevInfo& entry) { return FindDevInfo(entry.DevName, entry.DevId) == nullptr; });
  }
  return static_cast<int>(removed);
}
