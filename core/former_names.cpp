#include "core/former_names.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/dev_info_store.h"
#include "core/dev_key_change.h"
#include "core/text_convert.h"
#include "core/xml_text_writer.h"

namespace {

// One former key of the record that has `current` now; or, `went`, the key of
// a record of the same device that went in the change (a video server's other
// streams when it became a camera): no record took its place.
struct Entry {
  DevKey current;
  FormerKey former;
  bool went = false;
};

std::mutex g_mutex;
std::vector<Entry> g_entries;  // newest last

bool Same(const DevKey& key, std::string_view devId, std::string_view devName) {
  return key.first == devId && key.second == devName;
}

bool NamesRecord(std::string_view devId, std::string_view devName) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevId) == devId && FixedTextView(dev.DevName) == devName) return true;
  }
  return false;
}

const char* ChildText(const TiXmlElement* element, const char* name) {
  const TiXmlElement* child = element->FirstChildElement(name);
  return child ? GetNodeText(child) : "";
}

}  // namespace

std::vector<FormerKey> FormerKeysOf(std::string_view devId, std::string_view devName) {
  std::vector<FormerKey> keys;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto it = g_entries.rbegin(); it != g_entries.rend(); ++it) {
    if (!it->went && Same(it->current, devId, devName)) keys.push_back(it->former);
  }
  return keys;
}

std::optional<DevKey> CurrentKeyOf(std::string_view devId, std::string_view devName) {
  if (NamesRecord(devId, devName)) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto it = g_entries.rbegin(); it != g_entries.rend(); ++it) {
    if (it->former.devId == devId && it->former.devName == devName) {
      if (it->went) return std::nullopt;
      return it->current;
    }
  }
  return std::nullopt;
}

bool WentInAChange(std::string_view devId, std::string_view devName) {
  if (NamesRecord(devId, devName)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto it = g_entries.rbegin(); it != g_entries.rend(); ++it) {
    if (it->former.devId == devId && it->former.devName == devName) return it->went;
  }
  return false;
}

bool NameWentInAChange(std::string_view devName) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == devName) return false;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  bool went = false;
  for (const Entry& entry : g_entries) {
    if (entry.former.devName != devName) continue;
    if (!entry.went) return false;  // a record took the name's place: it is renamed, not gone
    went = true;
  }
  return went;
}

std::optional<std::string> CurrentNameOf(std::string_view devName) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == devName) return std::nullopt;
  }
  std::optional<std::string> found;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Entry& entry : g_entries) {
    if (entry.former.devName != devName || entry.went) continue;
    if (found && *found != entry.current.second) return std::nullopt;  // two records had it: none is meant
    found = entry.current.second;
  }
  return found;
}

void NoteKeyChange(const DevKeyChange& change, int64_t when) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The records that went take their former keys with them.
  g_entries.erase(std::remove_if(g_entries.begin(), g_entries.end(),
                                 [&](const Entry& e) { return change.Goes(e.current.first, e.current.second); }),
                  g_entries.end());
  // Each paired record keeps what its old record had, and the old key itself.
  std::vector<Entry> added;
  for (const auto& [from, to] : change.names) {
    const DevKey now{change.newId, to};
    if (change.oldId == change.newId && from == to) continue;
    for (Entry& entry : g_entries) {
      if (Same(entry.current, change.oldId, from)) entry.current = now;
    }
    added.push_back(Entry{now, FormerKey{change.oldId, from, when}});
  }
  // The keys of the records that went stay with the device (its first record),
  // so that what still names them is known to name nothing.
  if (!change.names.empty()) {
    for (const std::string& gone : change.gone) {
      added.push_back(Entry{DevKey{change.newId, change.names.front().second}, FormerKey{change.oldId, gone, when}, true});
    }
  }
  g_entries.insert(g_entries.end(), added.begin(), added.end());
  // A record that takes back a key it had needs no former key for it.
  g_entries.erase(std::remove_if(g_entries.begin(), g_entries.end(),
                                 [](const Entry& e) {
                                   return Same(e.current, e.former.devId, e.former.devName);
                                 }),
                  g_entries.end());
}

void ForgetFormerKeys(std::string_view devId, std::string_view devName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.erase(std::remove_if(g_entries.begin(), g_entries.end(),
                                 [&](const Entry& e) { return Same(e.current, devId, devName); }),
                  g_entries.end());
}

void ReadFormerNames(const TiXmlElement* list, const std::vector<DevKey>& devices) {
  std::vector<Entry> entries;
  for (const TiXmlElement* e = list ? list->FirstChildElement("FormerName") : nullptr; e;
       e = e->NextSiblingElement("FormerName")) {
    Entry entry;
    entry.current = {ChildText(e, "DevId"), ChildText(e, "DevName")};
    entry.former.devId = ChildText(e, "FormerDevId");
    entry.former.devName = ChildText(e, "FormerDevName");
    entry.former.until = std::strtoll(ChildText(e, "Until"), nullptr, 10);
    entry.went = std::strcmp(ChildText(e, "Went"), "1") == 0;
    // Only keys of records that are there: what a deleted record had goes with it.
    if (std::find(devices.begin(), devices.end(), entry.current) == devices.end()) continue;
    if (entry.former.devName.empty() || entry.current == DevKey{entry.former.devId, entry.former.devName}) continue;
    entries.push_back(std::move(entry));
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.swap(entries);
}

void WriteFormerNames(XmlTextWriter& writer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Entry& entry : g_entries) {
    if (!NamesRecord(entry.current.first, entry.current.second)) continue;  // of a record that went
    writer.Open("FormerName");
    writer.Text("DevId", entry.current.first);
    writer.Text("DevName", entry.current.second);
    writer.Text("FormerDevId", entry.former.devId);
    writer.Text("FormerDevName", entry.former.devName);
    writer.Text("Until", std::to_string(entry.former.until));
    if (entry.went) writer.Text("Went", "1");
    writer.Close("FormerName");
  }
}

bool HasFormerNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_entries.empty();
}

void ClearFormerNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.clear();
}
