#include "alarm_map_wall/tvwall/tv_wall_file.h"

#include <tinyxml.h>

#include <optional>

#include "core/config_files/config_xml.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/text/text_convert.h"

const char kTVWallDefaultDocument[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n"
    "<TVWallInfo>\n"
    "\t<TVWallX>10</TVWallX>\n"
    "\t<TVWallY>10</TVWallY>\n"
    "\t<MonitorList>\n"
    "\t</MonitorList>\n"
    "</TVWallInfo>";

namespace {

const char* Text(const TiXmlElement* element) {
  const char* text = GetNodeText(element);
  return text != nullptr ? text : "";
}

int GridLines(const TiXmlElement* element, const char* path) {
  std::string note;
  const int lines = TVWallLinesFromText(Text(element), &note);
  if (!note.empty()) {
    WriteLog(3, "CTVWallDlg::LoadTVWall(): %s \"%s\" in %s: %s", element->Value(), Text(element), path, note.c_str());
  }
  return lines;
}

// The number fields of a Monitor element, in the file's order.
struct NumberField {
  const char* name;
  int MonitorInfo::*field;
};
constexpr NumberField kNumberFields[] = {{"nBegin", &MonitorInfo::nBegin}, {"nEnd", &MonitorInfo::nEnd},
                                         {"ptBx", &MonitorInfo::ptBx},     {"ptBy", &MonitorInfo::ptBy},
                                         {"ptEx", &MonitorInfo::ptEx},     {"ptEy", &MonitorInfo::ptEy},
                                         {"Status", &MonitorInfo::Status}};

// A device name of the file: the record of that name, and the name it was
// found by; a device renamed after the file was written is found by the name
// it has now, and a name no device has is forgotten (*rewrite set: the file
// is to be written so). While the device list is unread (device_store_hold.h)
// the name is kept as the file holds it, with no record.
void ReadDevice(const TiXmlElement* field, DevInfo*& ref, std::string& name, bool* rewrite) {
  ref = FindDeviceByName(Text(field));
  name = ref != nullptr || DeviceStoresHeld() ? Text(field) : "";
  if (ref != nullptr || *Text(field) == '\0') return;
  *rewrite = true;
  if (const std::optional<std::string> now = CurrentNameOf(Text(field))) {
    ref = FindDeviceByName(now->c_str());
    if (ref != nullptr) name = *now;
  }
}

MonitorInfo ReadMonitor(const TiXmlElement* monitor, bool* renamed) {
  MonitorInfo info;
  for (const TiXmlElement* field = monitor->FirstChildElement(); field != nullptr;
       field = field->NextSiblingElement()) {
    if (IsElement(field, "DevName")) ReadDevice(field, info.pDevice, info.strDevName, renamed);
    if (IsElement(field, "DecName")) ReadDevice(field, info.pDecoder, info.strDecName, renamed);
    for (const NumberField& number : kNumberFields) {
      if (IsElement(field, number.name)) info.*number.field = ElementInt(field);
    }
  }
  return info;
}

// Takes a monitor read from the file into the list when it fits the grid.
void AddMonitor(TVWallFileContent& content, MonitorInfo monitor, const char* path) {
  if (!CellsFormRectangle(content.nRows, content.nCols, monitor.nBegin, monitor.nEnd)) {
    WriteLog(3, "CTVWallDlg::LoadTVWall(): monitor of cells %d to %d in %s lies outside the %d x %d wall: left out",
             monitor.nBegin, monitor.nEnd, path, content.nRows, content.nCols);
    return;
  }
  for (const MonitorInfo& other : content.monitors) {
    if (CellsOverlap(content.nRows, monitor, other)) {
      WriteLog(3, "CTVWallDlg::LoadTVWall(): monitor of cells %d to %d in %s overlaps that of cells %d to %d: left out",
               monitor.nBegin, monitor.nEnd, path, other.nBegin, other.nEnd);
      return;
    }
  }
  if (monitor.Status < MONITOR_FREE || monitor.Status > MONITOR_PATROL) {
    WriteLog(3, "CTVWallDlg::LoadTVWall(): monitor of cells %d to %d in %s has state %d: read as %d", monitor.nBegin,
             monitor.nEnd, path, monitor.Status, static_cast<int>(MONITOR_FREE));
    monitor.Status = MONITOR_FREE;
  }
  content.monitors.push_back(std::move(monitor));
}

}  // namespace

std::string TVWallFilePath() { return ConfigFilePath("TVWall.xml"); }

bool LoadTVWallFile(const std::string& path, TVWallFileContent& content) {
  TiXmlDocument doc;
  if (!LoadStoreOrWriteDefault(path, doc, kTVWallDefaultDocument, 0, "TVWallInfo")) return false;
  const TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return true;
  bool renamed = false;
  // The grid size comes first wherever it stands, so the monitors are checked against it.
  for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (IsElement(child, "TVWallX")) content.nRows = GridLines(child, path.c_str());
    if (IsElement(child, "TVWallY")) content.nCols = GridLines(child, path.c_str());
  }
  for (const TiXmlElement* child = root->FirstChildElement("MonitorList"); child != nullptr;
       child = child->NextSiblingElement("MonitorList")) {
    for (const TiXmlElement* monitor = child->FirstChildElement("Monitor"); monitor != nullptr;
         monitor = monitor->NextSiblingElement("Monitor")) {
      AddMonitor(content, ReadMonitor(monitor, &renamed), path.c_str());
    }
  }
  // A device renamed after the file was written is named as it is now; one
  // no longer there (deleted while the program ended before this file was
  // written) is forgotten, so that no later device of its name takes its
  // place. An unread device list names no device: the file stays as it is
  // then (device_store_hold.h).
  if (renamed && !DeviceStoresHeld() && !SaveTVWallFile(path, content)) {
    content.renamedUnsaved = true;
    WriteLog(3, "CTVWallDlg::LoadTVWall(): %s names a renamed or removed device as it was, until its next save",
             path.c_str());
  }
  return true;
}

bool SaveTVWallFile(const std::string& path, const TVWallFileContent& content) {
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return false;
  TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return false;
  if (TiXmlElement* list = root->FirstChildElement("MonitorList")) root->RemoveChild(list);
  for (TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    int value = 0;
    if (IsElement(child, "TVWallX")) value = content.nRows;
    else if (IsElement(child, "TVWallY")) value = content.nCols;
    else continue;
    child->Clear();
    child->LinkEndChild(new TiXmlText(std::to_string(value)));
  }
  if (!content.monitors.empty()) {
    auto* list = new TiXmlElement("MonitorList");
    for (const MonitorInfo& monitor : content.monitors) {
      auto* element = new TiXmlElement("Monitor");
      for (const NumberField& number : kNumberFields) AppendIntElement(element, number.name, monitor.*number.field);
      const DevInfo* camera = LiveDevice(monitor.pDevice, monitor.strDevName);
      const DevInfo* decoder = LiveDevice(monitor.pDecoder, monitor.strDecName);
      AppendTextElement(element, "DevName", camera != nullptr ? monitor.strDevName.c_str() : "");
      AppendTextElement(element, "DecName", decoder != nullptr ? monitor.strDecName.c_str() : "");
      list->LinkEndChild(element);
    }
    root->LinkEndChild(list);
  }
  return SaveConfigXml(doc, path);
}
