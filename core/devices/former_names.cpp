#include "core/devices/former_names.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "core/config_files/xml_entries.h"
#include "core/config_files/xml_text_writer.h"
#include "core/devices/dev_key_change.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/text_convert.h"

namespace {

// One former key of the record that has `current` now; or, `went`, the key of
// a record of the same device that went in the change (a video server's other
// streams when it became a camera): no record took its place.
struct Entry {
  DevKey current;
  FormerKey former;
  uint64_t untilSeq = 0;
  std::optional<KeyMoment> since;  // when the record took the former key from another record
  bool went = false;
  bool settled = false;  // read with the list at the start of this run
};

// A record that took its key now from another record that had it before.
struct Taken {
  DevKey current;
  KeyMoment since;
};

std::mutex g_mutex;
std::vector<Entry> g_entries;  // newest last
std::vector<Taken> g_taken;    // newest last
uint64_t g_lastSeq = 0;

bool Same(const DevKey& key, std::string_view devId, std::string_view devName) {
  return key.first == devId && key.second == devName;
}

bool NamesRecord(std::string_view devId, std::string_view devName) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevId) == devId && FixedTextView(dev.DevName) == devName) return true;
  }
  return false;
}

KeyMoment NextMoment(int64_t when) { return KeyMoment{when, ++g_lastSeq}; }

// Whether a record other than `key` had the name `devName` before (a former
// key of another record).
bool NameHadByAnother(const DevKey& key, std::string_view devName) {
  return std::any_of(g_entries.begin(), g_entries.end(),
                     [&](const Entry& e) { return !e.went && e.current != key && e.former.devName == devName; });
}

void NoteTaken(const DevKey& key, const KeyMoment& at) {
  std::erase_if(g_taken, [&](const Taken& t) { return t.current == key; });
  if (NameHadByAnother(key, key.second)) g_taken.push_back(Taken{key, at});
}

// Takes whose name no other record had any more stand for nothing.
void DropUncontestedTakes() {
  std::erase_if(g_taken, [](const Taken& t) { return !NameHadByAnother(t.current, t.current.second); });
}

const char* ChildText(const TiXmlElement* element, const char* name) {
  const TiXmlElement* child = element->FirstChildElement(name);
  return child ? GetNodeText(child) : nullptr;
}

// A number of the list: decimal, nothing else.
template <class T>
bool ReadNumber(const char* text, T* value) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || (std::is_unsigned_v<T> && v < 0)) return false;
  *value = static_cast<T>(v);
  return true;
}

// A moment read from the elements "<name>" and "<name>Seq".
bool ReadMoment(const TiXmlElement* e, const char* name, std::optional<KeyMoment>* moment, bool* unordered) {
  return ReadKeyMoment(ChildText(e, name), ChildText(e, (std::string(name) + "Seq").c_str()), moment, unordered);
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

std::vector<KeySpan> KeySpans() {
  std::vector<KeySpan> spans;
  std::lock_guard<std::mutex> lock(g_mutex);
  spans.reserve(g_entries.size() + g_taken.size());
  for (const Entry& e : g_entries) {
    if (e.went) continue;
    spans.push_back(
        KeySpan{e.current, DevKey{e.former.devId, e.former.devName}, e.since, KeyMoment{e.former.until, e.untilSeq}});
  }
  for (const Taken& t : g_taken) spans.push_back(KeySpan{t.current, t.current, t.since, std::nullopt});
  return spans;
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
  const KeyMoment moment = NextMoment(when);
  // The records that went take their former keys and their takes with them.
  std::erase_if(g_entries, [&](const Entry& e) { return change.Goes(e.current.first, e.current.second); });
  std::erase_if(g_taken, [&](const Taken& t) { return change.Goes(t.current.first, t.current.second); });
  // Each paired record keeps what its old record had, and the old key itself
  // with the time it had it.
  std::vector<Entry> added;
  std::vector<DevKey> renamed;
  for (const auto& [from, to] : change.names) {
    const DevKey now{change.newId, to};
    if (change.oldId == change.newId && from == to) continue;
    for (Entry& entry : g_entries) {
      if (Same(entry.current, change.oldId, from)) entry.current = now;
    }
    Entry was{now, FormerKey{change.oldId, from, when}, moment.seq, std::nullopt};
    for (auto it = g_taken.begin(); it != g_taken.end(); ++it) {
      if (Same(it->current, change.oldId, from)) {
        was.since = it->since;
        g_taken.erase(it);
        break;
      }
    }
    added.push_back(std::move(was));
    renamed.push_back(now);
  }
  // The keys of the records that went stay with the device (its first record),
  // so that what still names them is known to name nothing.
  if (!change.names.empty()) {
    for (const std::string& gone : change.gone) {
      Entry went{DevKey{change.newId, change.names.front().second}, FormerKey{change.oldId, gone, when}, moment.seq,
                 std::nullopt};
      went.went = true;
      added.push_back(std::move(went));
    }
  }
  g_entries.insert(g_entries.end(), added.begin(), added.end());
  for (const DevKey& now : renamed) {
    // A record that takes back a key it had needs no former key for it, unless
    // another record had the key in between: then its time before stays apart.
    if (!NameHadByAnother(now, now.second)) {
      std::erase_if(g_entries, [&](const Entry& e) {
        return e.current == now && Same(e.current, e.former.devId, e.former.devName);
      });
    }
    NoteTaken(now, moment);
  }
  DropUncontestedTakes();
}

void NoteKeyTaken(std::string_view devId, std::string_view devName, int64_t when) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const DevKey key{std::string(devId), std::string(devName)};
  if (!NameHadByAnother(key, devName)) return;
  NoteTaken(key, NextMoment(when));
}

void ForgetFormerKeys(std::string_view devId, std::string_view devName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase_if(g_entries, [&](const Entry& e) { return Same(e.current, devId, devName); });
  std::erase_if(g_taken, [&](const Taken& t) { return Same(t.current, devId, devName); });
  DropUncontestedTakes();
}

std::vector<FormerKeyCheck> FormerKeysToCheck() {
  std::vector<FormerKeyCheck> checks;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Entry& e : g_entries) {
    if (!e.settled || e.went) continue;
    checks.push_back(FormerKeyCheck{e.current, e.former, e.since ? e.since->at : INT64_MIN});
  }
  return checks;
}

size_t DropFormerKeys(const std::vector<FormerKeyCheck>& empty) {
  // Each check as one text, looked up at once however long the list.
  const auto text = [](const DevKey& record, const FormerKey& former, int64_t from) {
    std::string key;
    for (const std::string* part : {&record.first, &record.second, &former.devId, &former.devName}) {
      key.append(*part).push_back('\0');
    }
    return key + std::to_string(former.until) + '/' + std::to_string(from);
  };
  std::unordered_set<std::string> found;
  for (const FormerKeyCheck& check : empty) found.insert(text(check.record, check.former, check.from));
  std::lock_guard<std::mutex> lock(g_mutex);
  const size_t before = g_entries.size();
  std::erase_if(g_entries, [&](const Entry& e) {
    if (!e.settled) return false;
    if (e.went) return true;  // every store has been read since: none names it any more
    return found.count(text(e.current, e.former, e.since ? e.since->at : INT64_MIN)) > 0;
  });
  DropUncontestedTakes();
  return before - g_entries.size();
}

bool ReadKeyMoment(const char* at, const char* seq, std::optional<KeyMoment>* moment, bool* unordered) {
  if (at == nullptr && seq == nullptr) return true;
  KeyMoment read;
  if (!ReadNumber(at, &read.at)) return false;
  if (seq == nullptr) {
    *unordered = true;
  } else if (!ReadNumber(seq, &read.seq) || read.seq == 0) {
    return false;
  }
  *moment = read;
  return true;
}

size_t ReadFormerNames(const TiXmlElement* list, const std::vector<DevKey>& devices) {
  std::vector<Entry> entries;
  std::vector<Taken> taken;
  size_t bad = 0;
  bool unordered = false;  // moments of a list written before the sequence was kept
  const auto refuse = [&bad](const TiXmlElement* e) {
    ++bad;
    WriteLog(3, "LoadDevInfo(): former name entry left out, it cannot be read: %s", XmlEntryText(e).c_str());
  };
  for (const TiXmlElement* e = list ? list->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
    const bool isTaken = std::strcmp(e->Value(), "NameTaken") == 0;
    if (!isTaken && std::strcmp(e->Value(), "FormerName") != 0) continue;
    const char* devId = ChildText(e, "DevId");
    const char* devName = ChildText(e, "DevName");
    if (devId == nullptr || devName == nullptr || *devName == '\0') {
      refuse(e);
      continue;
    }
    const DevKey current{devId, devName};
    std::optional<KeyMoment> since;
    if (isTaken) {
      if (!ReadMoment(e, "Since", &since, &unordered) || !since) {
        refuse(e);
        continue;
      }
      if (std::find(devices.begin(), devices.end(), current) != devices.end()) taken.push_back(Taken{current, *since});
      continue;
    }
    Entry entry;
    entry.current = current;
    const char* formerId = ChildText(e, "FormerDevId");
    const char* formerName = ChildText(e, "FormerDevName");
    std::optional<KeyMoment> until;
    if (formerId == nullptr || formerName == nullptr || *formerName == '\0' ||
        !ReadMoment(e, "Until", &until, &unordered) || !until || !ReadMoment(e, "Since", &since, &unordered)) {
      refuse(e);
      continue;
    }
    entry.former = FormerKey{formerId, formerName, until->at};
    entry.untilSeq = until->seq;
    entry.since = since;
    const char* went = ChildText(e, "Went");
    entry.went = went != nullptr && std::strcmp(went, "1") == 0;
    entry.settled = true;
    // Only keys of records that are there: what a deleted record had goes with it.
    if (std::find(devices.begin(), devices.end(), entry.current) == devices.end()) continue;
    entries.push_back(std::move(entry));
  }
  // A list written before the sequence was kept: its moments come in the order
  // they were noted (the newest last), the former keys before the takes.
  uint64_t last = 0;
  if (unordered) {
    for (Entry& entry : entries) {
      entry.untilSeq = ++last;
      if (entry.since && entry.since->seq == 0) entry.since.reset();
    }
    for (Taken& t : taken) t.since.seq = ++last;
  } else {
    for (const Entry& entry : entries) last = std::max({last, entry.untilSeq, entry.since ? entry.since->seq : 0});
    for (const Taken& t : taken) last = std::max(last, t.since.seq);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.swap(entries);
  g_taken.swap(taken);
  g_lastSeq = last;
  DropUncontestedTakes();
  return bad;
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
    if (entry.since) {
      writer.Text("Since", std::to_string(entry.since->at));
      writer.Text("SinceSeq", std::to_string(entry.since->seq));
    }
    writer.Text("Until", std::to_string(entry.former.until));
    writer.Text("UntilSeq", std::to_string(entry.untilSeq));
    if (entry.went) writer.Text("Went", "1");
    writer.Close("FormerName");
  }
  for (const Taken& t : g_taken) {
    if (!NamesRecord(t.current.first, t.current.second)) continue;
    writer.Open("NameTaken");
    writer.Text("DevId", t.current.first);
    writer.Text("DevName", t.current.second);
    writer.Text("Since", std::to_string(t.since.at));
    writer.Text("SinceSeq", std::to_string(t.since.seq));
    writer.Close("NameTaken");
  }
}

bool HasFormerNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_entries.empty() || !g_taken.empty();
}

void ClearFormerNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.clear();
  g_taken.clear();
  g_lastSeq = 0;
}
