/*
 * Loads and saves the device list file: the devices, the groups and the alarm audio flag. These
 * live in globals guarded by g_csAppData. LoadDevInfo parses into local lists and, under the lock,
 * swaps in only the sections the file holds. SaveDevInfo rereads the existing file through
 * LoadConfigForSave and rewrites only the three known sections, so any other element in the file
 * stays. Devices and their alarm links are read and written through the field tables kFields and
 * kLinkFields.
 */
#include "core/dev_info_store.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/app_data.h"
#include "core/client_log.h"
#include "core/config_xml.h"
#include "core/fixed_text.h"
#include "core/text_convert.h"
#include "core/xml_fields.h"

// LoadDevInfo, SaveDevInfo and IsDevSNExist lock g_csAppData. FindDevInfoByName and FindDevInfo
// take no lock and return pointers into g_lstDevInfo.
std::list<DevInfo> g_lstDevInfo;
std::list<DevGroupInfo> g_lstDevGroupInfo;
int g_bAlarmAudio = 0;

namespace {

constexpr size_t kDefaultBlockSize = 2048;
// The default file has an empty device list and one group, "Default", marked with nType 1. Its
// AlarmAudio carries no AudioInfo, so g_bAlarmAudio keeps its value.
constexpr const char* kDefaultDocument =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList />\n\t<GroupList>\n"
    "\t\t<Group>\n\t\t\t<GroupName nType=\"1\" >Default</GroupName>\n\t\t</Group>\n"
    "\t</GroupList>\n\t<AlarmAudio/>\n</DevInfo>";

#define DEV_TEXT(f) VEMO_XML_TEXT(DevInfo, f)
#define DEV_INT(f) VEMO_XML_INT(DevInfo, f)

// The stored fields in the order the writer emits them (the alarm links follow).
constexpr XmlField kFields[] = {
    DEV_INT(DevType),      DEV_TEXT(DevSN),       DEV_TEXT(DevId),         DEV_TEXT(DevName),    DEV_TEXT(GroupName),
    DEV_TEXT(LoginName),   DEV_TEXT(LoginPsw),    DEV_TEXT(MACAddr),       DEV_TEXT(IPAddr),     DEV_TEXT(NetMask),
    DEV_TEXT(GateWay),     DEV_TEXT(DNS1),        DEV_TEXT(DNS2),          DEV_TEXT(ProtocolType), DEV_TEXT(Resolution),
    DEV_TEXT(DefRes),      DEV_TEXT(Status),      DEV_INT(VisitMod),       DEV_INT(Auth),        DEV_INT(EnableDHCP),
    DEV_INT(PtzPort),      DEV_INT(CfgPort),      DEV_INT(NVRChannels),    DEV_INT(CurNVRChannel), DEV_INT(PtzAddr),
    DEV_INT(RtpOverRtsp),  DEV_INT(nPltDev),      DEV_TEXT(DevDomainName), DEV_INT(VideoPort),   DEV_INT(WebPort),
    DEV_INT(CurStoragePath),
    // Set by the LAN search's batch add for the maker's NVRs (their own
    // configuration pages then open); kept so that it outlives a restart.
    // Readers that do not know the element pass it over.
    XmlField{"NvrFlag", offsetof(DevInfo, bNvrFlag), 0},
};

// These are the fields inside each AlarmLinkN child of a Dev.
constexpr XmlField kLinkFields[] = {
    VEMO_XML_INT(AlarmLinkInfo, AlarmType), VEMO_XML_INT(AlarmLinkInfo, OnOff),
    VEMO_XML_INT(AlarmLinkInfo, CauseType), VEMO_XML_INT(AlarmLinkInfo, AlarmTime),
    VEMO_XML_TEXT(AlarmLinkInfo, VoiceFilePath),
};

#undef DEV_TEXT
#undef DEV_INT

// "AlarmLink0" .. "AlarmLink8": the entry index, or -1 for any other name.
int AlarmLinkIndex(const char* name) {
  char expected[16];
  for (int i = 0; i < kAlarmLinkCount; ++i) {
    std::snprintf(expected, sizeof expected, "AlarmLink%d", i);
    // The whole name must match, so a name such as "AlarmLink10" does not count as index 1.
    if (std::strcmp(name, expected) == 0) return i;
  }
  return -1;
}

// Each child is either an alarm link or a field. A child with an unknown name is passed over, and
// fields with no element keep the values of the new DevInfo.
void ReadDev(const TiXmlElement* element, DevInfo& dev) {
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const int link = AlarmLinkIndex(e->Value());
    if (link >= 0) {
      ReadXmlFields(e, &dev.AlarmLink[link], kLinkFields);
    } else {
      ReadXmlField(e, &dev, kFields);
    }
  }
}

void ReadDevList(const TiXmlElement* list, std::list<DevInfo>& out) {
  out.clear();
  for (const TiXmlElement* e = list->FirstChildElement("Dev"); e; e = e->NextSiblingElement("Dev")) {
    out.emplace_back();
    ReadDev(e, out.back());
  }
}

void ReadGroupList(const TiXmlElement* list, std::list<DevGroupInfo>& out) {
  out.clear();
  for (const TiXmlElement* g = list->FirstChildElement("Group"); g;
       g = g->NextSiblingElement("Group")) {
    DevGroupInfo group;
    // With several GroupName children the last one's text wins. nType is changed only where the
    // attribute is present.
    for (const TiXmlElement* n = g->FirstChildElement("GroupName"); n;
         n = n->NextSiblingElement("GroupName")) {
      CopyFixedText(group.GroupName, GetNodeText(n));
      if (const char* type = n->Attribute("nType")) group.nType = std::atoi(type);
    }
    out.push_back(group);
  }
}

// Exactly one group carries the default mark: the first marked one, or the
// first group when none is.
void MarkDefaultGroup(std::list<DevGroupInfo>& groups) {
  // Marks 1,1,0 become 1,0,0, and marks 0,0 become 1,0. Values other than 1 (such as 2) are not
  // touched, so they stay.
  bool marked = false;
  for (DevGroupInfo& g : groups) {
    if (g.nType != 1) continue;
    if (marked) g.nType = 0;
    marked = true;
  }
  if (!marked && !groups.empty()) groups.front().nType = 1;
}

void WriteDev(TiXmlElement* list, const DevInfo& dev) {
  auto* element = new TiXmlElement("Dev");
  // LinkEndChild gives the new element to the document, which deletes it. Every alarm link is
  // written, whether set or not.
  list->LinkEndChild(element);
  WriteXmlFields(element, &dev, kFields);
  for (int i = 0; i < kAlarmLinkCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "AlarmLink%d", i);
    auto* link = new TiXmlElement(name);
    element->LinkEndChild(link);
    WriteXmlFields(link, &dev.AlarmLink[i], kLinkFields);
  }
}

// Channels beyond the NVR's present channel count are not kept in the file.
bool IsStored(const DevInfo& dev) {
  // For example, an NVR entry with NVRChannels 4 and CurNVRChannel 5 is left out, while one with
  // CurNVRChannel 4 is written.
  return !(dev.DevType == kDevTypeNvr && dev.CurNVRChannel > dev.NVRChannels);
}

}  // namespace

int LoadDevInfo() {
  WriteLog(6, "AppInit: Get device info...");
  const std::string path = ConfigFilePath("DevInfo.xml");
  TiXmlDocument doc;
  // The function returns -1 when the file can neither be loaded nor written from the default, or
  // when it has no root.
  if (!LoadConfigOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize)) return -1;
  WriteLog(6, "AppInit: Get Device Info, load xml file OK, parse filed.");
  const TiXmlElement* root = doc.RootElement();
  if (!root) return -1;

  std::list<DevInfo> devices;
  std::list<DevGroupInfo> groups;
  // A section missing from the file leaves its global as it was instead of emptying it.
  bool haveDevices = false;
  bool haveGroups = false;
  std::optional<int> alarmAudio;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "DevList")) {
      ReadDevList(e, devices);
      haveDevices = true;
    } else if (IsElement(e, "GroupList")) {
      ReadGroupList(e, groups);
      haveGroups = true;
    } else if (IsElement(e, "AlarmAudio")) {
      if (const char* value = e->Attribute("AudioInfo")) alarmAudio = std::atoi(value);
    }
  }

  // The lock is held only while the results are swapped in. MarkDefaultGroup runs even when the
  // groups were not replaced.
  CsLock lock(&g_csAppData);
  if (haveDevices) g_lstDevInfo.swap(devices);
  if (haveGroups) g_lstDevGroupInfo.swap(groups);
  if (alarmAudio) g_bAlarmAudio = *alarmAudio;
  MarkDefaultGroup(g_lstDevGroupInfo);
  return 0;
}

void SaveDevInfo() {
  const std::string path = ConfigFilePath("DevInfo.xml");
  TiXmlDocument doc;
  // If the file cannot be reloaded, nothing is written. Sections missing from the file are not
  // added, so their data is not saved.
  if (!LoadConfigForSave(path, doc)) return;
  if (TiXmlElement* root = doc.RootElement()) {
    CsLock lock(&g_csAppData);
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsElement(e, "DevList")) {
        // Clear drops the old Dev children, and the list is then rebuilt from g_lstDevInfo under
        // the lock.
        e->Clear();
        for (const DevInfo& dev : g_lstDevInfo) {
          if (IsStored(dev)) WriteDev(e, dev);
        }
      } else if (IsElement(e, "GroupList")) {
        e->Clear();
        for (const DevGroupInfo& group : g_lstDevGroupInfo) {
          auto* element = new TiXmlElement("Group");
          e->LinkEndChild(element);
          AppendTextElement(element, "GroupName", FixedText(group.GroupName).c_str())
              ->SetAttribute("nType", group.nType);
        }
      } else if (IsElement(e, "AlarmAudio")) {
        e->SetAttribute("AudioInfo", g_bAlarmAudio);
      }
    }
  }
  // This is reached even when the document has no root, in which case the reloaded document is
  // written back as it is.
  SaveConfigXml(doc, path);
}

bool IsDevSNExist(const char* sn) {
  if (!sn) return false;
  CsLock lock(&g_csAppData);
  for (const DevInfo& dev : g_lstDevInfo) {
    // A null sn gives false. Otherwise the stored serial number must equal sn exactly.
    if (FixedTextView(dev.DevSN) == sn) return true;
  }
  return false;
}

// The pointer stays valid only while that element stays in g_lstDevInfo.
DevInfo* FindDevInfoByName(std::string_view devName) {
  for (DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == devName) return &dev;
  }
  return nullptr;
}

DevInfo* FindDevInfo(const char* devName, const char* devId) {
  if (!devName || !devId) return nullptr;
  for (DevInfo& dev : g_lstDevInfo) {
    // A device matches only when both its name and its id are equal to the ones given.
    if (std::strcmp(dev.DevName, devName) == 0 && std::strcmp(dev.DevId, devId) == 0) return &dev;
  }
  return nullptr;
}
