/*
 * Rules over the IP channel table and the list of found cameras. A search reply is merged into the
 * found list by camera address. A channel's address text is parsed to a number: empty or
 * unparsable text counts as 0, and 0 matches no camera. A camera goes into the first channel whose
 * address text is empty. Releasing a camera zeroes its whole entry, which frees that channel for
 * the next assignment. One channel's connection fields can be copied to other channels.
 */
#include "harlen/pages/windows/ip_channel_rules.h"

#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/text_codec.h"

// Only the first reply.count cameras are read, capped at the array's size. Each one whose ip is
// already in found is skipped. Found grows during the loop, so a camera repeated within one reply
// is added once. Example: found holds A and B, reply is A, C, C; only C is appended and 1 is
// returned. Once found is full, the rest of the reply is dropped.
int AppendFoundCameras(IpcSearchList& found, const IpcSearchList& reply) {
  int appended = 0;
  const uint32_t replied = reply.count < kIpcSearchResults ? reply.count : kIpcSearchResults;
  for (uint32_t r = 0; r < replied; ++r) {
    const IpcHeadInfo& camera = reply.cameras[r];
    if (found.count >= kIpcSearchResults) break;
    bool known = false;
    for (uint32_t f = 0; f < found.count && !known; ++f) known = found.cameras[f].ip == camera.ip;
    if (known) continue;
    found.cameras[found.count++] = camera;
    ++appended;
  }
  return appended;
}

uint32_t ChannelAddress(const IpcChannelEntry& entry) {
  if (entry.ip[0] == '\0') return 0;
  const uint32_t address = StringToIp(FieldText(entry.ip));
  return address == INADDR_NONE ? 0 : address;
}

int FindChannelOf(const IpcChannelTable& table, uint32_t address) {
  // Address 0 stands for an empty or unreadable channel, so it is never matched; otherwise the
  // first slot with an equal address wins.
  if (address == 0) return -1;
  for (int i = 0; i < kIpcChannels; ++i) {
    if (ChannelAddress(table.entries[i]) == address) return i;
  }
  return -1;
}

// A camera already carried is reported with its slot, and nothing changes. A slot counts as free
// only when its address text is empty, so a slot holding unparsable text is not reused. Example:
// slots 0 and 1 hold addresses and slot 2 is empty; the camera lands in slot 2 with chanid 3 and
// the name "channel 3". Stream mode and net mode keep the slot's earlier values. The result is
// kFull with -1 when no slot is free.
CameraAssignment AssignCamera(IpcChannelTable& table, const IpcHeadInfo& camera) {
  const int carrying = FindChannelOf(table, camera.ip);
  if (carrying >= 0) return {CameraAssignment::kAlreadyAssigned, carrying};
  for (int i = 0; i < kIpcChannels; ++i) {
    IpcChannelEntry& entry = table.entries[i];
    if (entry.ip[0] != '\0') continue;
    entry.chanid = static_cast<uint32_t>(i + 1);
    CopyFieldText(entry.ip, IpToString(camera.ip));
    entry.used = 1;
    entry.port = camera.ptzport;
    char name[sizeof entry.channame];
    std::snprintf(name, sizeof name, "channel %d", i + 1);
    CopyFieldText(entry.channame, name);
    CopyFieldText(entry.username, FieldText(camera.username));
    CopyFieldText(entry.passwd, FieldText(camera.password));
    return {CameraAssignment::kAssigned, i};
  }
  return {CameraAssignment::kFull, -1};
}

int ReleaseCamera(IpcChannelTable& table, const IpcHeadInfo& camera) {
  const int channel = FindChannelOf(table, camera.ip);
  // Zeroing the entry empties its address text, which is the mark AssignCamera looks for.
  if (channel >= 0) std::memset(&table.entries[channel], 0, sizeof table.entries[channel]);
  return channel;
}

// Only slots whose flag is exactly 1 are written, and the source itself is skipped. An
// out-of-range source copies nothing. The count is of target channels visited, even one where
// every field was unread.
int CopyChannelSettings(IpcChannelTable& table, int source, const int32_t flags[kIpcChannels]) {
  if (source < 0 || source >= kIpcChannels) return 0;
  const IpcChannelEntry& from = table.entries[source];
  int copied = 0;
  for (int k = 0; k < kIpcChannels; ++k) {
    if (k == source || flags[k] != 1) continue;
    IpcChannelEntry& to = table.entries[k];
    // A field is copied where it was read both in the source and in the channel written.
    const auto copy = [&table](const auto& source, auto& target) {
      if (!IsUnread(table, source) && !IsUnread(table, target)) std::memcpy(&target, &source, sizeof target);
    };
    // Channel id, address and name are not copied, so each target keeps its own camera.
    copy(from.used, to.used);
    copy(from.port, to.port);
    copy(from.streammode, to.streammode);
    copy(from.netmode, to.netmode);
    copy(from.username, to.username);
    copy(from.passwd, to.passwd);
    ++copied;
  }
  return copied;
}
