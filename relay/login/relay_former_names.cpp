#include "relay/login/relay_former_names.h"

#include <algorithm>

#include "core/client_log.h"
#include "core/config_xml.h"
#include "core/fixed_text.h"
#include "relay/login/relay_former_names_file.h"
#include "relay/login/vss_info.h"

namespace {

constexpr char kFileName[] = "RelayFormerNames.xml";
constexpr size_t kMaxNames = 4096;  // former names, and takes, beyond these are cut to the newest

RelayNames g_names;
std::string g_readFrom;  // the file they were read from; empty: not read yet

RelayNameHolder HolderOf(const RelayDeviceEntry& device) {
  return RelayNameHolder{FixedText(device.MACAddr), FixedText(device.IPAddr), device.nType, FixedText(device.DevName)};
}

DevKey KeyOf(const RelayNameHolder& holder, bool left = false) {
  std::string record = holder.mac + '\n' + holder.ip + '\n' + std::to_string(holder.type);
  if (left) record += "\nleft";  // the device that had it is no listed device
  return DevKey{std::move(record), holder.name};
}

// Whether another device of the holder's server had the name `name` before
// (a former name of another device, or of one that left).
bool NameHadByAnother(const RelayNameHolder& holder, const std::string& name) {
  return std::any_of(g_names.entries.begin(), g_names.entries.end(), [&](const RelayNameEntry& e) {
    return e.device.mac == holder.mac && e.was == name && (e.left || e.device != holder);
  });
}

// Takes whose name no other device had any more stand for nothing.
void DropUncontestedTakes() {
  std::erase_if(g_names.takes, [](const RelayNameTake& t) { return !NameHadByAnother(t.device, t.device.name); });
}

void CutToNewest() {
  if (g_names.entries.size() > kMaxNames) {
    g_names.entries.erase(g_names.entries.begin(), g_names.entries.end() - kMaxNames);
  }
  DropUncontestedTakes();
  if (g_names.takes.size() > kMaxNames) g_names.takes.erase(g_names.takes.begin(), g_names.takes.end() - kMaxNames);
}

void Write() {
  // Not written: what was learned stays known until the program ends.
  if (!WriteRelayNamesFile(ConfigFilePath(kFileName), g_names)) {
    WriteLog(3, "NoteRelayListChange(): %s cannot be written; the names are kept until the exit", kFileName);
  }
}

// Read once (again only for another program folder). What could be read of a
// damaged file takes its place at once (the file as it was is kept aside).
void Read() {
  const std::string path = ConfigFilePath(kFileName);
  if (g_readFrom == path) return;
  g_readFrom = path;
  bool writeBack = false;
  g_names = ReadRelayNamesFile(path, &writeBack);
  CutToNewest();
  if (writeBack) Write();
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

// The device `old` is named `now` from `moment` on: it keeps what it had, and
// its old name until then (from when it took it, if it did).
void NoteRename(const RelayNameHolder& old, const RelayNameHolder& now, const KeyMoment& moment) {
  for (RelayNameEntry& entry : g_names.entries) {
    if (!entry.left && entry.device == old) entry.device = now;
  }
  RelayNameEntry was{now, old.name, moment, std::nullopt, false};
  const auto take = std::find_if(g_names.takes.begin(), g_names.takes.end(),
                                 [&](const RelayNameTake& t) { return t.device == old; });
  if (take != g_names.takes.end()) {
    was.since = take->since;
    g_names.takes.erase(take);
  }
  g_names.entries.push_back(std::move(was));
  // A device that takes back a name it had needs no former name for it,
  // unless another device had the name in between: then its time before
  // stays apart.
  if (!NameHadByAnother(now, now.name)) {
    std::erase_if(g_names.entries, [&](const RelayNameEntry& e) { return !e.left && e.device == now && e.was == now.name; });
  }
}

// The device left its server's list unrenamed: its former names are no
// device's any more (a later device of its name does not inherit them), but
// they still bound the devices that took them; its take goes.
void NoteLeft(const RelayNameHolder& gone) {
  for (RelayNameEntry& entry : g_names.entries) {
    if (!entry.left && entry.device == gone) entry.left = true;
  }
  std::erase_if(g_names.takes, [&](const RelayNameTake& t) { return t.device == gone; });
}

}  // namespace

void NoteRelayListChange(const std::list<RelayDevice>& before, const std::list<RelayDevice>& after, int64_t when) {
  Read();
  const KeyMoment moment{when, g_names.lastSeq + 1};
  const size_t entriesBefore = g_names.entries.size();
  const size_t takesBefore = g_names.takes.size();
  bool changed = false;
  const std::vector<const RelayDevice*> gone = Unmatched(before, after);
  const std::vector<const RelayDevice*> added = Unmatched(after, before);
  for (const RelayDevice* old : gone) {
    const auto fits = [](const RelayDevice* a, const std::vector<const RelayDevice*>& among) {
      return std::count_if(among.begin(), among.end(), [a](const RelayDevice* b) { return SameButName(*a, *b); });
    };
    const auto partner = std::find_if(added.begin(), added.end(), [&](const RelayDevice* n) { return SameButName(*old, *n); });
    const bool renamed = partner != added.end() && fits(old, added) == 1 && fits(*partner, gone) == 1;
    const RelayNameHolder holder = HolderOf(*old);
    if (!renamed) {
      const bool had = std::any_of(g_names.entries.begin(), g_names.entries.end(),
                                   [&](const RelayNameEntry& e) { return !e.left && e.device == holder; });
      NoteLeft(holder);
      changed = changed || had;
      continue;
    }
    const RelayNameHolder now = HolderOf(**partner);
    WriteLog(6, "NoteRelayListChange(): %s of %s (%s) is named %s now: its alarms under the old name stay found",
             holder.name.c_str(), holder.mac.c_str(), holder.ip.c_str(), now.name.c_str());
    NoteRename(holder, now, moment);
    changed = true;
  }
  // A listed device whose name another device of its server had takes it
  // now, when it was not seen taking it before: what was logged under the
  // name before this moment is another's.
  for (const RelayDevice& device : after) {
    if (device.nType == kRelayKindNode) continue;
    const RelayNameHolder holder = HolderOf(device);
    const bool noted = std::any_of(g_names.takes.begin(), g_names.takes.end(),
                                   [&](const RelayNameTake& t) { return t.device == holder; });
    if (noted || !NameHadByAnother(holder, holder.name)) continue;
    WriteLog(6, "NoteRelayListChange(): %s of %s (%s) has a name another device of its server had: its alarms under "
             "it are its own from now on", holder.name.c_str(), holder.mac.c_str(), holder.ip.c_str());
    g_names.takes.push_back(RelayNameTake{holder, moment});
    changed = true;
  }
  if (!changed && g_names.takes.size() == takesBefore && g_names.entries.size() == entriesBefore) return;
  g_names.lastSeq = moment.seq;
  // Names older than the alarm logs that could hold them go, and the takes they bounded.
  const int64_t oldest = when - kRelayFormerNameDays * 86400;
  std::erase_if(g_names.entries, [oldest](const RelayNameEntry& e) { return e.until.at < oldest; });
  CutToNewest();
  Write();
}

std::vector<RelayFormerName> RelayFormerNamesOf(const RelayDeviceEntry& device) {
  Read();
  const RelayNameHolder holder = HolderOf(device);
  std::vector<RelayFormerName> names;
  for (auto it = g_names.entries.rbegin(); it != g_names.entries.rend(); ++it) {
    if (!it->left && it->device == holder) names.push_back(RelayFormerName{it->was, it->until.at});
  }
  return names;
}

DevKey RelayRecordKey(const RelayDeviceEntry& device) { return KeyOf(HolderOf(device)); }

std::string RelayKeyMac(const DevKey& key) { return key.first.substr(0, key.first.find('\n')); }

std::vector<KeySpan> RelayKeySpans() {
  Read();
  std::vector<KeySpan> spans;
  spans.reserve(g_names.entries.size() + g_names.takes.size());
  for (const RelayNameEntry& e : g_names.entries) {
    const DevKey record = KeyOf(e.device, e.left);
    spans.push_back(KeySpan{record, DevKey{record.first, e.was}, e.since, e.until});
  }
  for (const RelayNameTake& t : g_names.takes) {
    const DevKey record = KeyOf(t.device);
    spans.push_back(KeySpan{record, record, t.since, std::nullopt});
  }
  return spans;
}

void LoadRelayFormerNames() { Read(); }

void ResetRelayFormerNames() {
  g_readFrom.clear();
  g_names = RelayNames();
}
