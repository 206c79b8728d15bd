/*
 * Loads and saves the logged-in user's remembered screen state in Recover.xml: per-monitor grid
 * layouts go to g_mapDispMode and panes go to g_lstSurStatus. LoadRecoverInfo reads DispStatus
 * elements first, then SurStauts elements. Each pane is rebound to its device's current key, or
 * dropped when its device went in a key change or is missing from a read device list. The file is
 * rewritten only when something changed and the device list was read. SaveRecoverInfo replaces
 * only the current user's elements. The Follow and Forget functions keep g_lstSurStatus in step
 * with renames and deletions, and unlike the record scheme store they take no lock.
 */
#include "core/stores/sur_status_store.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/config_files/config_xml.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

std::list<SurStatus> g_lstSurStatus;
std::map<int, int> g_mapDispMode;

namespace {

constexpr size_t kDefaultBlockSize = 2048;
// The default file's one DispStatus element carries no MonitorNum, so the load loop skips it and a
// fresh file yields an empty g_mapDispMode.
constexpr const char* kDefaultDocument =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n"
    "\t<DispStatus UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>";

// A missing attribute reads as an empty string, so callers can compare it or pass it to atoi
// without a null check.
const char* TextAttribute(const TiXmlElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value ? value : "";
}

// atoi yields 0 for a missing or non-numeric value, so a pane element without WndNo is restored
// into pane 0.
int IntAttribute(const TiXmlElement* e, const char* name) { return std::atoi(TextAttribute(e, name)); }

// These are exactly the elements that SaveRecoverInfo replaces; other element names and other
// users' elements are left in the file.
bool IsCurrentUsers(const TiXmlElement* e) {
  return (IsElement(e, "SurStauts") || IsElement(e, "DispStatus")) &&
         FixedTextView(g_szCurUser) == TextAttribute(e, "UserName");
}

}  // namespace

void LoadRecoverInfo() {
  WriteLog(6, "AppInit: Get surveillance status.");
  // g_lstSurStatus, by contrast, is only appended to here and is not cleared.
  g_mapDispMode.clear();  // the layouts are the logged-in user's
  const std::string path = ConfigFilePath("Recover.xml");
  TiXmlDocument doc;
  // On failure the map stays empty and no pane is added.
  if (!LoadStoreOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize, "RecoverInfo")) return;
  const TiXmlElement* root = doc.RootElement();
  if (!root) return;
  // A grid's layout: only an element that names its grid (the default file's
  // DispStatus names none, and stands for no grid).
  for (const TiXmlElement* e = root->FirstChildElement("DispStatus"); e; e = e->NextSiblingElement("DispStatus")) {
    // The element is skipped on a missing or non-numeric MonitorNum and on a negative one.
    // MonitorNum="1" DispMode="9" sets g_mapDispMode[1] = 9, and a later element for the same
    // monitor overwrites it.
    int monitor = -1;
    if (FixedTextView(g_szCurUser) != TextAttribute(e, "UserName") ||
        e->QueryIntAttribute("MonitorNum", &monitor) != TIXML_SUCCESS || monitor < 0) {
      continue;
    }
    g_mapDispMode[monitor] = IntAttribute(e, "DispMode");
  }
  // Whether the file is to be written again: it names a renamed device as it
  // was, or a device no longer there (deleted while the program ended before
  // this file was written: no later device of its name is shown in its pane).
  bool rewrite = false;
  // While the device list is held unread, FindDevInfo cannot confirm a device, so panes are then
  // kept as the file names them rather than dropped.
  const bool devicesRead = !DeviceStoresHeld();
  for (const TiXmlElement* e = root->FirstChildElement("SurStauts"); e; e = e->NextSiblingElement("SurStauts")) {
    if (FixedTextView(g_szCurUser) != TextAttribute(e, "UserName")) continue;
    SurStatus status;
    // A channel or stream that its device no longer has is no pane to restore.
    if (WentInAChange(TextAttribute(e, "DevId"), TextAttribute(e, "DevName"))) {
      // Dropping the pane needs a rewrite so that the file forgets it too.
      rewrite = true;
      continue;
    }
    // A pane of a device renamed after the file was written shows it as it is now.
    if (const std::optional<DevKey> now = CurrentKeyOf(TextAttribute(e, "DevId"), TextAttribute(e, "DevName"))) {
      // DevKey's first member is the id and its second is the name.
      CopyFixedText(status.DevId, now->first.c_str());
      CopyFixedText(status.DevName, now->second.c_str());
      rewrite = true;
    } else if (devicesRead && FindDevInfo(TextAttribute(e, "DevName"), TextAttribute(e, "DevId")) == nullptr) {
      rewrite = true;
      continue;
    } else {
      CopyFixedText(status.DevId, TextAttribute(e, "DevId"));
      CopyFixedText(status.DevName, TextAttribute(e, "DevName"));
    }
    status.WndNo = IntAttribute(e, "WndNo");
    status.MonitorNum = IntAttribute(e, "MonitorNum");
    status.DispMode = IntAttribute(e, "DispMode");
    g_lstSurStatus.push_back(status);
  }
  // A failed save is only logged: the panes in memory are already corrected, and the file catches
  // up at its next save.
  if (rewrite && devicesRead && !SaveRecoverInfo())
    WriteLog(3, "AppInit: Recover.xml names a renamed or removed device as it was, until its next save");
}

bool SaveRecoverInfo() {
  const std::string path = ConfigFilePath("Recover.xml");
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return false;
  if (TiXmlElement* root = doc.RootElement()) {
    // next is taken before RemoveChild because TinyXML deletes the removed node.
    for (TiXmlElement* e = root->FirstChildElement(); e;) {
      TiXmlElement* next = e->NextSiblingElement();
      if (IsCurrentUsers(e)) root->RemoveChild(e);
      e = next;
    }
    const std::string user = FixedText(g_szCurUser);
    // The layouts are written first, in ascending monitor order because g_mapDispMode is a
    // std::map.
    for (const auto& [monitor, mode] : g_mapDispMode) {
      auto* element = new TiXmlElement("DispStatus");
      element->SetAttribute("UserName", user.c_str());
      element->SetAttribute("DispMode", mode);
      element->SetAttribute("MonitorNum", monitor);
      root->LinkEndChild(element);
    }
    for (const SurStatus& status : g_lstSurStatus) {
      auto* element = new TiXmlElement("SurStauts");
      element->SetAttribute("UserName", user.c_str());
      element->SetAttribute("DevId", FixedText(status.DevId).c_str());
      element->SetAttribute("DevName", FixedText(status.DevName).c_str());
      element->SetAttribute("WndNo", status.WndNo);
      element->SetAttribute("MonitorNum", status.MonitorNum);
      element->SetAttribute("DispMode", status.DispMode);
      root->LinkEndChild(element);
    }
  }
  return SaveConfigXml(doc, path);
}

int FollowKeyInSurStatus(const DevKeyChange& change) {
  int followed = 0;
  for (SurStatus& status : g_lstSurStatus) {
    // FollowFields rewrites the fixed arrays in place within the given sizes; only the panes it
    // reports as changed are counted.
    if (change.FollowFields(status.DevId, sizeof status.DevId, status.DevName, sizeof status.DevName)) ++followed;
  }
  return followed;
}

int ForgetInSurStatus(const char* devId, const char* devName) {
  // Both the id and the name must match, so a pane of another record with the same name but a
  // different id stays; strncmp is bounded by each array's size.
  const size_t removed = g_lstSurStatus.remove_if([&](const SurStatus& status) {
    return std::strncmp(status.DevId, devId, sizeof status.DevId) == 0 &&
           std::strncmp(status.DevName, devName, sizeof status.DevName) == 0;
  });
  return static_cast<int>(removed);
}

int ForgetUnlistedInSurStatus() {
  // Any pane whose name and id pair FindDevInfo cannot find is removed.
  const size_t removed = g_lstSurStatus.remove_if(
      [](const SurStatus& status) { return FindDevInfo(status.DevName, status.DevId) == nullptr; });
  return static_cast<int>(removed);
}
