#include "core/stores/dev_info_store.h"
#include "core/stores/dev_info_store_testing.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "core/config_files/config_skeleton.h"
#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/config_files/xml_fields.h"
#include "core/config_files/xml_text_writer.h"
#include "core/devices/dev_info_fields.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/devices/former_names_text.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_text.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"
#include "platform/files/file_api.h"
#include "platform/text/bounded_xml.h"

std::list<DevInfo> g_lstDevInfo;
std::list<DevGroupInfo> g_lstDevGroupInfo;
int g_bAlarmAudio = 0;

namespace {

constexpr size_t kDefaultBlockSize = 2048;
constexpr const char* kDefaultDocument =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList />\n\t<GroupList>\n"
    "\t\t<Group>\n\t\t\t<GroupName nType=\"1\" >Default</GroupName>\n\t\t</Group>\n"
    "\t</GroupList>\n\t<AlarmAudio/>\n</DevInfo>";

void ReadDev(const TiXmlElement* element, DevInfo& dev) {
  size_t next = 0;  // the writer's order: each field is found at the first try
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const int link = e->Value()[0] == 'A' ? AlarmLinkIndex(e->Value()) : -1;
    if (link >= 0) {
      ReadXmlFields(e, &dev.AlarmLink[link], kAlarmLinkFields);
    } else {
      ReadXmlField(e, &dev, kDevFields, &next);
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
  for (const TiXmlElement* g = list->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group")) {
    DevGroupInfo group;
    for (const TiXmlElement* n = g->FirstChildElement("GroupName"); n; n = n->NextSiblingElement("GroupName")) {
      CopyFixedText(group.GroupName, GetNodeText(n));
      if (const char* type = n->Attribute("nType")) group.nType = std::atoi(type);
    }
    out.push_back(group);
  }
}

// Exactly one group carries the default mark: the first marked one, or the
// first group when none is.
void MarkDefaultGroup(std::list<DevGroupInfo>& groups) {
  bool marked = false;
  for (DevGroupInfo& g : groups) {
    if (g.nType != 1) continue;
    if (marked) g.nType = 0;
    marked = true;
  }
  if (!marked && !groups.empty()) groups.front().nType = 1;
}

void WriteDev(XmlTextWriter& writer, const DevInfo& dev) {
  writer.Open("Dev");
  WriteXmlFields(writer, &dev, kDevFields);
  for (int i = 0; i < kAlarmLinkCount; ++i) {
    const char name[] = {'A', 'l', 'a', 'r', 'm', 'L', 'i', 'n', 'k', static_cast<char>('0' + i), '\0'};
    writer.Open(name);
    WriteXmlFields(writer, &dev.AlarmLink[i], kAlarmLinkFields);
    writer.Close(name);
  }
  writer.Close("Dev");
}

// Channels beyond the NVR's present channel count are not kept in the file.
bool IsStored(const DevInfo& dev) { return !(dev.DevType == kDevTypeNvr && dev.CurNVRChannel > dev.NVRChannels); }

bool g_quickRead = true;
int g_quickReads = 0;

// The rest of the file (elements this store does not write), kept from the
// last load or save.
ConfigSkeleton& Skeleton() {
  static ConfigSkeleton skeleton({"DevList", "GroupList", "FormerNameList"});
  return skeleton;
}

}  // namespace

int LoadDevInfo(ConfigFileProblem* problem) {
  WriteLog(6, "AppInit: Get device info...");
  const std::string path = ConfigFilePath("DevInfo.xml");
  auto doc = std::make_unique<TiXmlDocument>();
  ConfigFileStamp stamp;
  // The plain form this program writes is read straight into the records; only
  // what is left of it is parsed into the document.
  DevInfoText quick;
  bool quickRead = false;
  const auto readText = [&](const std::string& text, TiXmlDocument& rest) {
    if (g_quickRead && ReadDevInfoText(text, &quick)) {
      ParseBoundedXml(rest, quick.rest.c_str(), "DevInfo.xml", TIXML_ENCODING_LEGACY);
      quickRead = !rest.Error();
      g_quickReads += quickRead ? 1 : 0;
      if (quickRead) return true;
    }
    quick = DevInfoText();
    return ParseBoundedXml(rest, text, "DevInfo.xml", TIXML_ENCODING_LEGACY);
  };
  // The former-names list is not needed to read the devices: a file that
  // cannot be parsed whole is read without it, and its entries one by one.
  std::unique_ptr<TiXmlElement> listApart;
  size_t entriesLeftOut = 0;
  const auto readFile = [&](const std::string& text, TiXmlDocument& rest) {
    if (readText(text, rest)) return true;
    std::string withoutList;
    std::string listContent;
    if (!CutFormerNameList(text, &withoutList, &listContent)) return false;
    rest.Clear();
    if (!readText(withoutList, rest)) return false;
    listApart = std::make_unique<TiXmlElement>("FormerNameList");
    entriesLeftOut = ParseFormerNameEntries(listContent, listApart.get());
    std::string old;
    const std::string copy = fileapi::ReadWhole(path, old) ? fileapi::KeepAside(path, old.data(), old.size()) : "";
    WriteLog(3,
             "LoadDevInfo(): the former names in %s could not be parsed: the devices are read without them, "
             "the former names one by one (the file as it was is kept as %s)",
             path.c_str(), copy.empty() ? "nothing: no copy could be written" : copy.c_str());
    return true;
  };
  // A list that is there and cannot be used stays where it is: the next start
  // reads it again and holds the files that name devices again. Meanwhile the
  // program goes on with the default document in memory (no device, the
  // group "Default"), and a device list the operator saves in its place is
  // written into it.
  ConfigFileProblem found;
  const bool loaded =
      LoadStoreOrKeepDamaged(path, *doc, kDefaultDocument, kDefaultBlockSize, "DevInfo", &stamp, readFile, &found);
  if (problem != nullptr) *problem = found;
  if (!loaded && !found.leftInPlace) return -1;
  if (!loaded) {
    quickRead = false;
    listApart.reset();
    doc->Clear();
    ParseBoundedXml(*doc, kDefaultDocument, "DevInfo.xml", TIXML_ENCODING_LEGACY);
    stamp = StampOfConfigFile(path);
  } else {
    WriteLog(6, "AppInit: Get Device Info, load xml file OK, parsed.");
  }
  const TiXmlElement* root = doc->RootElement();
  if (!root) return -1;

  std::list<DevInfo> devices;
  std::list<DevGroupInfo> groups;
  bool haveDevices = quickRead && quick.haveDevices;
  bool haveGroups = quickRead && quick.haveGroups;
  if (quickRead) {
    devices.swap(quick.devices);
    groups.swap(quick.groups);
  }
  std::optional<int> alarmAudio;
  const TiXmlElement* formerNames = nullptr;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "DevList") && !quickRead) {
      ReadDevList(e, devices);
      haveDevices = true;
    } else if (IsElement(e, "GroupList") && !quickRead) {
      ReadGroupList(e, groups);
      haveGroups = true;
    } else if (IsElement(e, "AlarmAudio")) {
      if (const char* value = e->Attribute("AudioInfo")) alarmAudio = std::atoi(value);
    } else if (IsElement(e, "FormerNameList")) {
      formerNames = e;
    }
  }
  // The keys the records had, read before the skeleton keeps the document
  // (which empties the element).
  std::vector<DevKey> keys;
  for (const DevInfo& dev : haveDevices ? devices : g_lstDevInfo) {
    if (IsStored(dev)) keys.emplace_back(FixedText(dev.DevId), FixedText(dev.DevName));
  }
  if (listApart) formerNames = listApart.get();
  entriesLeftOut += ReadFormerNames(formerNames, keys);
  if (entriesLeftOut > 0) {
    WriteLog(3, "LoadDevInfo(): %zu former name entries left out; the devices are read", entriesLeftOut);
  }

  Skeleton().Keep(path, std::move(doc), stamp);

  CsLock lock(&g_csAppData);
  if (haveDevices) g_lstDevInfo.swap(devices);
  if (haveGroups) g_lstDevGroupInfo.swap(groups);
  if (alarmAudio) g_bAlarmAudio = *alarmAudio;
  MarkDefaultGroup(g_lstDevGroupInfo);
  return loaded ? 0 : -1;
}

bool SaveDevInfo() {
  CsLock lock(&g_csAppData);
  const std::string path = ConfigFilePath("DevInfo.xml");
  // The first list saved while the files that name devices are held takes
  // the place of the one that could not be read, once the operator agreed:
  // each of them is kept aside as it is before the list is written
  // (device_store_hold.h), so that a stop at any moment finds either the
  // unread list (held again) or the new one and the files' copies.
  std::vector<std::string> copies;
  const bool ending = DeviceStoresHeld() && !IsUnreadStore(path);
  if (ending && !UnreadListReplaceAgreed()) {
    WriteLog(3,
             "SaveDevInfo(): %s could not be read and is not written over: no change the operator agreed to "
             "saves this list",
             path.c_str());
    return false;
  }
  if (ending && !SetHeldStoresAside(&copies)) return false;
  const bool saved = Skeleton().Save(
      path,
      [](TiXmlElement* root) {
        bool formerNames = false;
        for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
          if (IsElement(e, "AlarmAudio")) e->SetAttribute("AudioInfo", g_bAlarmAudio);
          formerNames = formerNames || IsElement(e, "FormerNameList");
        }
        // The list of former keys beside the records, once there is one.
        if (!formerNames && HasFormerNames()) root->LinkEndChild(new TiXmlElement("FormerNameList"));
      },
      [](const std::string& element, XmlTextWriter& writer) {
        if (element == "DevList") {
          for (const DevInfo& dev : g_lstDevInfo) {
            if (IsStored(dev)) WriteDev(writer, dev);
          }
        } else if (element == "FormerNameList") {
          WriteFormerNames(writer);
        } else {
          for (const DevGroupInfo& group : g_lstDevGroupInfo) {
            writer.Open("Group");
            writer.TextWithAttribute("GroupName", "nType", group.nType, FixedTextView(group.GroupName));
            writer.Close("Group");
          }
        }
      });
  if (ending && saved) {
    NoteStoreRead(path);
    EndDeviceStoreHold(copies);
  }
  return saved;
}

namespace {

// The former keys as "DevInfo.xml" keeps them, and back: what a change that
// could not be written noted of them is undone.
std::string FormerNamesText() {
  std::string text;
  XmlTextWriter writer(text, "");
  WriteFormerNames(writer);
  return text;
}

void RestoreFormerNames(const std::string& text) {
  TiXmlDocument doc;
  const std::string document = "<FormerNameList>" + text + "</FormerNameList>";
  ParseBoundedXml(doc, document.c_str(), "DevInfo.xml", TIXML_ENCODING_LEGACY);
  std::vector<DevKey> keys;
  for (const DevInfo& dev : g_lstDevInfo) keys.emplace_back(FixedText(dev.DevId), FixedText(dev.DevName));
  ReadFormerNames(doc.RootElement(), keys);
}

}  // namespace

void ApplyDevGroupChange(const DevGroupChange& change, std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices) {
  groups = change.groups;
  if (change.from.empty()) return;
  for (DevInfo& dev : devices) {
    if (FixedTextView(dev.GroupName) == change.from) CopyFixedText(dev.GroupName, change.to.c_str());
  }
}

DevListSave SaveDevInfoAsChanged(const std::vector<const DevInfo*>& going, const std::vector<DevInfo>& coming,
                                 const std::function<void()>& noteKeys, const DevGroupChange* groups) {
  // Every change that writes a device list passes here: while the list could
  // not be read, the operator is asked first, before anything is locked.
  const UnreadListReplaceAnswer answer;
  if (answer.Cancelled()) return DevListSave::kCancelled;
  CsLock lock(&g_csAppData);
  // The groups as the change leaves them, for the write: the group list
  // swapped in, the devices that move noted to be moved back.
  std::list<DevGroupInfo> groupsNow;
  std::vector<DevInfo*> moved;
  if (groups != nullptr) {
    groupsNow = groups->groups;
    g_lstDevGroupInfo.swap(groupsNow);
    for (DevInfo& dev : g_lstDevInfo) {
      if (!groups->from.empty() && FixedTextView(dev.GroupName) == groups->from) moved.push_back(&dev);
    }
    for (DevInfo* dev : moved) CopyFixedText(dev->GroupName, groups->to.c_str());
  }
  const std::string formerNames = noteKeys ? FormerNamesText() : std::string();
  // The records that go leave the list for the write, each noted with the
  // record it stood before, so that they come back to their places.
  std::list<DevInfo> out;
  std::vector<std::list<DevInfo>::iterator> before;
  for (auto it = g_lstDevInfo.begin(); it != g_lstDevInfo.end();) {
    const auto next = std::next(it);
    if (std::find(going.begin(), going.end(), &*it) != going.end()) {
      before.push_back(next);
      out.splice(out.end(), g_lstDevInfo, it);
    }
    it = next;
  }
  const size_t kept = g_lstDevInfo.size();
  g_lstDevInfo.insert(g_lstDevInfo.end(), coming.begin(), coming.end());
  if (noteKeys) noteKeys();
  const bool saved = SaveDevInfo();
  g_lstDevInfo.erase(std::next(g_lstDevInfo.begin(), static_cast<std::ptrdiff_t>(kept)), g_lstDevInfo.end());
  for (size_t i = before.size(); i-- > 0;) g_lstDevInfo.splice(before[i], out, std::prev(out.end()));
  if (!saved && noteKeys) RestoreFormerNames(formerNames);
  if (groups != nullptr) {
    g_lstDevGroupInfo.swap(groupsNow);
    for (DevInfo* dev : moved) CopyFixedText(dev->GroupName, groups->from.c_str());
  }
  return saved ? DevListSave::kWritten : DevListSave::kNotWritten;
}

DevListSave ChangeDevGroupsSaved(const DevGroupChange& change) {
  // Asked before the lock is taken (SaveDevInfoAsChanged takes this answer).
  const UnreadListReplaceAnswer answer;
  if (answer.Cancelled()) return DevListSave::kCancelled;
  CsLock lock(&g_csAppData);
  const DevListSave saved = SaveDevInfoAsChanged({}, {}, nullptr, &change);
  if (saved == DevListSave::kWritten) ApplyDevGroupChange(change, g_lstDevGroupInfo, g_lstDevInfo);
  return saved;
}

void SetDevInfoQuickReadForTest(bool on) { g_quickRead = on; }

int DevInfoQuickReadsForTest() { return g_quickReads; }

bool IsDevSNExist(const char* sn) {
  if (!sn) return false;
  CsLock lock(&g_csAppData);
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevSN) == sn) return true;
  }
  return false;
}

DevInfo* FindDevInfoByName(std::string_view devName) {
  for (DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == devName) return &dev;
  }
  return nullptr;
}

DevInfo* FindDevInfo(const char* devName, const char* devId) {
  if (!devName || !devId) return nullptr;
  for (DevInfo& dev : g_lstDevInfo) {
    if (std::strcmp(dev.DevName, devName) == 0 && std::strcmp(dev.DevId, devId) == 0) return &dev;
  }
  return nullptr;
}
