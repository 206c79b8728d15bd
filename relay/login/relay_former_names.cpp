#include "relay/login/relay_former_names.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

#include "core/client_log.h"
#include "core/config_xml.h"
#include "core/fixed_text.h"
#include "relay/login/vss_info.h"

namespace {

constexpr char kFileName[] = "RelayFormerNames.xml";
constexpr size_t kMaxNames = 4096;  // a file that lists more is cut to the newest

// One former name of the device that has the name `now` at its server now.
struct Entry {
  std::string mac;
  std::string ip;
  int type = 0;
  std::string now;
  RelayFormerName was;
};

std::vector<Entry> g_entries;  // oldest first
std::string g_readFrom;        // the file they were read from; empty: not read yet

bool Names(const Entry& entry, const RelayDeviceEntry& device) {
  return entry.type == device.nType && entry.mac == FixedTextView(device.MACAddr) &&
         entry.ip == FixedTextView(device.IPAddr) && entry.now == FixedTextView(device.DevName);
}

const char* Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// Read once (again only for another program folder).
void Read() {
  const std::string path = ConfigFilePath(kFileName);
  if (g_readFrom == path) return;
  g_readFrom = path;
  g_entries.clear();
  TiXmlDocument doc;
  if (!LoadConfigDocument(path, doc) || doc.RootElement() == nullptr) return;
  for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Name"); e; e = e->NextSiblingElement("Name")) {
    Entry entry{Attribute(e, "Mac"), Attribute(e, "Ip"), std::atoi(Attribute(e, "Type")), Attribute(e, "Now"),
                {Attribute(e, "Was"), std::strtoll(Attribute(e, "Until"), nullptr, 10)}};
    if (entry.now.empty() || entry.was.name.empty() || entry.mac.empty()) continue;
    g_entries.push_back(std::move(entry));
  }
  if (g_entries.size() > kMaxNames) g_entries.erase(g_entries.begin(), g_entries.end() - kMaxNames);
}

void Write(int64_t now) {
  const int64_t oldest = now - kRelayFormerNameDays * 86400;
  std::erase_if(g_entries, [oldest](const Entry& entry) { return entry.was.until < oldest; });
  if (g_entries.size() > kMaxNames) g_entries.erase(g_entries.begin(), g_entries.end() - kMaxNames);
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
  auto* root = new TiXmlElement("RelayFormerNames");
  doc.LinkEndChild(root);
  for (const Entry& entry : g_entries) {
    auto* e = new TiXmlElement("Name");
    e->SetAttribute("Mac", entry.mac.c_str());
    e->SetAttribute("Ip", entry.ip.c_str());
    e->SetAttribute("Type", entry.type);
    e->SetAttribute("Now", entry.now.c_str());
    e->SetAttribute("Was", entry.was.name.c_str());
    e->SetAttribute("Until", std::to_string(entry.was.until).c_str());
    root->LinkEndChild(e);
  }
  // Not written: what was learned stays known until the program ends.
  if (!SaveConfigXml(doc, ConfigFilePath(kFileName))) {
    WriteLog(3, "NoteRelayRenames(): %s cannot be written; the renames are kept until the exit", kFileName);
  }
}

// The devices of `list` that `other` does not hold as the same record.
std::vector<const RelayDevice*> Unmatched(const std::list<RelayDevice>& list, const std::list<RelayDevice>& other) {
  std::vector<const RelayDevice*> out;
  for (const RelayDevice& device : list) {
    if (device.nType == kRelayKindNode) continue;  // a relay node raises no alarms
    const bool held = std::any_of(other.begin(), other.end(),
                                  [&](const RelayDevice& o) { return SameRelayDevice(o, device); });
    if (!held) out.push_back(&device);
  }
  return out;
}

// The same device under another name: its kind, server, address and serial number.
bool SameButName(const RelayDeviceEntry& a, const RelayDeviceEntry& b) {
  return a.nType == b.nType && FixedTextView(a.MACAddr) == FixedTextView(b.MACAddr) &&
         FixedTextView(a.IPAddr) == FixedTextView(b.IPAddr) && FixedTextView(a.DevSN) == FixedTextView(b.DevSN);
}

}  // namespace

void NoteRelayRenames(const std::list<RelayDevice>& before, const std::list<RelayDevice>& after, int64_t when) {
  Read();
  const std::vector<const RelayDevice*> gone = Unmatched(before, after);
  const std::vector<const RelayDevice*> added = Unmatched(after, before);
  bool changed = false;
  for (const RelayDevice* old : gone) {
    const auto fits = [](const RelayDevice* a, const std::vector<const RelayDevice*>& among) {
      return std::count_if(among.begin(), among.end(), [a](const RelayDevice* b) { return SameButName(*a, *b); });
    };
    const auto partner = std::find_if(added.begin(), added.end(), [&](const RelayDevice* n) { return SameButName(*old, *n); });
    const bool renamed = partner != added.end() && fits(old, added) == 1 && fits(*partner, gone) == 1;
    // The device's earlier names go with it: to its new name, or away.
    const std::string oldName = FixedText(old->DevName);
    for (auto it = g_entries.begin(); it != g_entries.end();) {
      if (!Names(*it, *old)) {
        ++it;
        continue;
      }
      changed = true;
      if (renamed) {
        (it++)->now = FixedText((*partner)->DevName);
      } else {
        it = g_entries.erase(it);
      }
    }
    if (!renamed) continue;
    const std::string newName = FixedText((*partner)->DevName);
    WriteLog(6, "NoteRelayRenames(): %s of %s (%s) is named %s now: its alarms under the old name stay found",
             oldName.c_str(), FixedText(old->MACAddr).c_str(), FixedText(old->IPAddr).c_str(), newName.c_str());
    g_entries.push_back(Entry{FixedText(old->MACAddr), FixedText(old->IPAddr), old->nType, newName, {oldName, when}});
    changed = true;
  }
  if (changed) Write(when);
}

std::vector<RelayFormerName> RelayFormerNamesOf(const RelayDeviceEntry& device) {
  Read();
  std::vector<RelayFormerName> names;
  for (auto it = g_entries.rbegin(); it != g_entries.rend(); ++it) {
    if (Names(*it, device)) names.push_back(it->was);
  }
  return names;
}

void ResetRelayFormerNames() {
  g_readFrom.clear();
  g_entries.clear();
}
