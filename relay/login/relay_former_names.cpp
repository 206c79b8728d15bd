#include "relay/login/relay_former_names.h"

#include <algorithm>

#include "core/config_files/config_xml.h"
#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "relay/login/relay_former_names_file.h"
#include "relay/login/relay_list_change.h"
#include "relay/login/vss_info.h"

namespace {

constexpr char kFileName[] = "RelayFormerNames.xml";
constexpr size_t kMaxNames = 4096;   // former names, and takeovers, beyond these are cut to the newest
constexpr size_t kMaxLists = 256;    // servers whose last list is kept: those seen last
constexpr size_t kMaxListed = 4096;  // devices of one list kept; a longer list is not kept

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

// Takeovers of a name that no other device had any more stand for nothing.
void DropUncontestedTakeovers() {
  std::erase_if(g_names.takeovers,
                [](const RelayNameTakeover& t) { return !NameHadByAnother(t.device, t.device.name); });
}

void CutToNewest() {
  if (g_names.entries.size() > kMaxNames) {
    g_names.entries.erase(g_names.entries.begin(), g_names.entries.end() - kMaxNames);
  }
  DropUncontestedTakeovers();
  if (g_names.takeovers.size() > kMaxNames)
    g_names.takeovers.erase(g_names.takeovers.begin(), g_names.takeovers.end() - kMaxNames);
  if (g_names.lists.size() > kMaxLists) g_names.lists.erase(g_names.lists.begin(), g_names.lists.end() - kMaxLists);
}

void Write() {
  // Not written: what was learned stays known until the program ends.
  if (!WriteRelayNamesFile(ConfigFilePath(kFileName), g_names)) {
    WriteLog(3, "NoteRelayDeviceList(): %s cannot be written; the names are kept until the exit", kFileName);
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

bool HasFormerName(const RelayNameHolder& device, const std::string& name) {
  return std::any_of(g_names.entries.begin(), g_names.entries.end(),
                     [&](const RelayNameEntry& e) { return !e.left && e.device == device && e.was == name; });
}

// The device `old` is named `now` from `moment` on: it keeps what it had, and
// its old name until then (from when it took it, if it did).
void NoteRename(const RelayNameHolder& old, const RelayNameHolder& now, const KeyMoment& moment) {
  for (RelayNameEntry& entry : g_names.entries) {
    if (!entry.left && entry.device == old) entry.device = now;
  }
  RelayNameEntry was{now, old.name, moment, std::nullopt, false, {}};
  const auto takeover = std::find_if(g_names.takeovers.begin(), g_names.takeovers.end(),
                                     [&](const RelayNameTakeover& t) { return t.device == old; });
  if (takeover != g_names.takeovers.end()) {
    was.since = takeover->since;
    g_names.takeovers.erase(takeover);
  }
  g_names.entries.push_back(std::move(was));
  // A device that takes back a name it had needs no former name for it,
  // unless another device had the name in between: then its time before
  // stays apart.
  if (!NameHadByAnother(now, now.name)) {
    std::erase_if(g_names.entries,
                  [&](const RelayNameEntry& e) { return !e.left && e.device == now && e.was == now.name; });
  }
}

// The device left its server's list unrenamed at `moment`: its name is free
// from then on (it bounds the device that takes it next, as a former name
// does), and its former names are no device's any more (a later device of
// its name does not inherit them), but they still bound the devices that
// took them. `sn`: its serial number, by which it is known again when it is
// listed again ("": it is not).
void NoteLeft(const RelayNameHolder& gone, const std::string& sn, const KeyMoment& moment) {
  std::optional<KeyMoment> since;
  const auto takeover = std::find_if(g_names.takeovers.begin(), g_names.takeovers.end(),
                                     [&](const RelayNameTakeover& t) { return t.device == gone; });
  if (takeover != g_names.takeovers.end()) {
    since = takeover->since;
    g_names.takeovers.erase(takeover);
  }
  for (RelayNameEntry& entry : g_names.entries) {
    if (!entry.left && entry.device == gone) {
      entry.left = true;
      entry.sn = sn;
    }
  }
  g_names.entries.push_back(RelayNameEntry{gone, gone.name, moment, since, true, sn});
}

// The very device that left (its record and serial number) is listed again:
// what it had is its own again. False when it is no device that left.
bool NoteBack(const RelayListedDevice& device) {
  if (device.sn.empty()) return false;  // nothing tells it from another of its record
  bool back = false;
  for (RelayNameEntry& entry : g_names.entries) {
    if (entry.left && entry.sn == device.sn && entry.device == device.device) {
      entry.left = false;
      entry.sn.clear();
      back = true;
    }
  }
  // Its name, as for a device that takes back a name it had.
  if (back && !NameHadByAnother(device.device, device.device.name)) {
    std::erase_if(g_names.entries, [&](const RelayNameEntry& e) {
      return !e.left && e.device == device.device && e.was == device.device.name;
    });
  }
  return back;
}

RelayServerList* StoredList(const std::string& server, int port) {
  for (RelayServerList& list : g_names.lists) {
    if (list.server == server && list.port == port) return &list;
  }
  return nullptr;
}

// Whether the last list of a server other than `except` holds the device:
// a device that two servers list (one relaying the other's) is still there
// while one of them lists it.
bool ListedElsewhere(const RelayNameHolder& device, const RelayServerList* except) {
  return std::any_of(g_names.lists.begin(), g_names.lists.end(), [&](const RelayServerList& list) {
    return &list != except && std::any_of(list.devices.begin(), list.devices.end(),
                                          [&](const RelayListedDevice& d) { return d.device == device; });
  });
}

// No earlier list of this server is known: what is noted of a device of a
// MAC it lists, under a name it does not list (nor another server), no
// longer holds: that device left, as far as can be known, at `moment`.
bool CloseUnlisted(const std::vector<RelayListedDevice>& listed, const KeyMoment& moment) {
  const auto macListed = [&](const std::string& mac) {
    return std::any_of(listed.begin(), listed.end(), [&](const RelayListedDevice& d) { return d.device.mac == mac; });
  };
  const auto stale = [&](const RelayNameHolder& holder) {
    return macListed(holder.mac) &&
           std::none_of(listed.begin(), listed.end(), [&](const RelayListedDevice& d) { return d.device == holder; }) &&
           !ListedElsewhere(holder, nullptr);
  };
  std::vector<RelayNameHolder> gone;
  const auto note = [&](const RelayNameHolder& holder) {
    if (stale(holder) && std::find(gone.begin(), gone.end(), holder) == gone.end()) gone.push_back(holder);
  };
  for (const RelayNameEntry& entry : g_names.entries) {
    if (!entry.left) note(entry.device);
  }
  for (const RelayNameTakeover& takeover : g_names.takeovers) note(takeover.device);
  for (const RelayNameHolder& holder : gone) {
    WriteLog(6, "NoteRelayDeviceList(): %s of %s (%s) is not listed under that name any more: taken as gone now",
             holder.name.c_str(), holder.mac.c_str(), holder.ip.c_str());
    NoteLeft(holder, "", moment);
  }
  return !gone.empty();
}

// The server's list as seen now takes the place of the one before; false
// when nothing of it changed (a list seen again after a day is written with
// its new time, so that the lists of servers still logged in to are kept).
bool KeepList(RelayServerList* stored, const std::string& server, int port, std::vector<RelayListedDevice> devices,
              int64_t when) {
  if (stored != nullptr && stored->devices == devices && stored->seen + 86400 > when) return false;
  if (stored != nullptr) g_names.lists.erase(g_names.lists.begin() + (stored - g_names.lists.data()));
  if (devices.size() > kMaxListed) {
    // Not kept: the next list of the server is compared with nothing.
    WriteLog(3, "NoteRelayDeviceList(): %s port %d lists %zu devices, more than %zu: its list is not kept",
             server.c_str(), port, devices.size(), kMaxListed);
    return stored != nullptr;
  }
  g_names.lists.push_back(RelayServerList{server, port, when, std::move(devices)});
  return true;
}

}  // namespace

void NoteRelayDeviceList(const std::string& server, int port, const std::vector<RelayDeviceEntry>& listed,
                         int64_t when) {
  Read();
  const KeyMoment moment{when, g_names.lastSeq + 1};
  const size_t entriesBefore = g_names.entries.size();
  const size_t takeoversBefore = g_names.takeovers.size();
  bool changed = false;
  std::vector<RelayListedDevice> after;
  for (const RelayDeviceEntry& entry : listed) {
    // A relay node raises no alarms; a device without MAC or name has no log.
    if (entry.nType == kRelayKindNode || entry.MACAddr[0] == '\0' || entry.DevName[0] == '\0') continue;
    after.push_back(RelayListedDevice{HolderOf(entry), FixedText(entry.DevSN)});
  }
  RelayServerList* stored = StoredList(server, port);
  std::vector<RelayListedDevice> came;
  if (stored != nullptr) {
    const RelayListChange change = CompareRelayLists(stored->devices, after);
    for (const auto& [old, now] : change.renamed) {
      // Seen already in another server's list (one that relays this one's).
      if (HasFormerName(now.device, old.device.name)) continue;
      WriteLog(6, "NoteRelayDeviceList(): %s of %s (%s) is named %s now: its alarms under the old name stay found",
               old.device.name.c_str(), old.device.mac.c_str(), old.device.ip.c_str(), now.device.name.c_str());
      NoteRename(old.device, now.device, moment);
      changed = true;
    }
    for (const RelayListedDevice& gone : change.left) {
      if (ListedElsewhere(gone.device, stored)) continue;  // still there
      WriteLog(6, "NoteRelayDeviceList(): %s of %s (%s) is no longer listed: its name is free from now on",
               gone.device.name.c_str(), gone.device.mac.c_str(), gone.device.ip.c_str());
      NoteLeft(gone.device, gone.sn, moment);
      changed = true;
    }
    came = change.came;
  } else {
    changed = CloseUnlisted(after, moment);
    came = after;
  }
  for (const RelayListedDevice& device : came) {
    if (!NoteBack(device)) continue;
    WriteLog(6, "NoteRelayDeviceList(): %s of %s (%s) is listed again: what it had is its own again",
             device.device.name.c_str(), device.device.mac.c_str(), device.device.ip.c_str());
    changed = true;
  }
  // A listed device whose name another device of its server had takes it
  // now, when it was not seen taking it before: what was logged under the
  // name before this moment is another's.
  for (const RelayListedDevice& device : after) {
    const RelayNameHolder& holder = device.device;
    const bool noted = std::any_of(g_names.takeovers.begin(), g_names.takeovers.end(),
                                   [&](const RelayNameTakeover& t) { return t.device == holder; });
    if (noted || !NameHadByAnother(holder, holder.name)) continue;
    WriteLog(6,
             "NoteRelayDeviceList(): %s of %s (%s) has a name another device of its server had: its alarms under "
             "it are its own from now on",
             holder.name.c_str(), holder.mac.c_str(), holder.ip.c_str());
    g_names.takeovers.push_back(RelayNameTakeover{holder, moment});
    changed = true;
  }
  changed = changed || g_names.takeovers.size() != takeoversBefore || g_names.entries.size() != entriesBefore;
  if (changed) g_names.lastSeq = moment.seq;
  const bool listKept = KeepList(stored, server, port, std::move(after), when);
  if (!changed && !listKept) return;
  // Names older than the alarm logs that could hold them go, and the takeovers
  // they bounded; so do the lists of servers not seen since.
  const int64_t oldest = when - kRelayFormerNameDays * 86400;
  std::erase_if(g_names.entries, [oldest](const RelayNameEntry& e) { return e.until.at < oldest; });
  std::erase_if(g_names.lists, [oldest](const RelayServerList& l) { return l.seen < oldest; });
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
  spans.reserve(g_names.entries.size() + g_names.takeovers.size());
  for (const RelayNameEntry& e : g_names.entries) {
    const DevKey record = KeyOf(e.device, e.left);
    spans.push_back(KeySpan{record, DevKey{record.first, e.was}, e.since, e.until});
  }
  for (const RelayNameTakeover& t : g_names.takeovers) {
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
