/*
 * Turns device records into tree items and looks them up again by name. KeyOf captures DevName and
 * DevId, and ItemOf adds the display text and the state image. FindChannel and SchemeChannelItems
 * match keys against the live device list and pass every record through IsRecordableChannel, so
 * decoders and an NVR's own record never appear. ChannelsToAdd works on items alone and compares
 * only DevName.
 */
#include "settings/record/rec_scheme_channels.h"

#include "core/devices/dev_state_image.h"
#include "core/text/fixed_text.h"

namespace {

constexpr int kDevTypeDecoder = 2;

bool Matches(const DevInfo& dev, const ChannelKey& key) {
  // Both names must match exactly, so a channel whose DevId has changed is treated as gone.
  return FixedTextView(dev.DevName) == key.devName && FixedTextView(dev.DevId) == key.devId;
}

}  // namespace

bool IsRecordableChannel(const DevInfo& dev) {
  if (dev.DevType == kDevTypeDecoder) return false;
  // An NVR record with CurNVRChannel 0 is excluded; NVR records with any other channel number
  // pass.
  return !(dev.DevType == kDevTypeNvr && dev.CurNVRChannel == 0);
}

ChannelKey KeyOf(const DevInfo& dev) { return ChannelKey{FixedText(dev.DevName), FixedText(dev.DevId)}; }

ChannelItem ItemOf(const DevInfo& dev) {
  ChannelItem item;
  item.key = KeyOf(dev);
  // For example, DevId "NVR1" and DevName "Cam3" give "NVR1-Cam3".
  item.text = dev.DevType == kDevTypeNvr ? item.key.devId + "-" + item.key.devName : item.key.devName;
  item.image = DevStateImage(dev);
  return item;
}

std::vector<ChannelItem> RecordableChannelItems(const std::list<DevInfo>& devices) {
  std::vector<ChannelItem> items;
  for (const DevInfo& dev : devices)
    if (IsRecordableChannel(dev)) items.push_back(ItemOf(dev));
  return items;
}

DevInfo* FindChannel(std::list<DevInfo>& devices, const ChannelKey& key) {
  for (DevInfo& dev : devices)
    if (IsRecordableChannel(dev) && Matches(dev, key)) return &dev;
  return nullptr;
}

std::vector<ChannelItem> SchemeChannelItems(const RecSchemeInfo& scheme, const std::list<DevInfo>& devices) {
  std::vector<ChannelItem> items;
  for (const DevInfo& channel : scheme.lstDev) {
    const ChannelKey key = KeyOf(channel);
    // The search stops at the first match, so each scheme channel yields at most one item, built
    // from the live record rather than the scheme's stored copy.
    for (const DevInfo& dev : devices) {
      if (!IsRecordableChannel(dev) || !Matches(dev, key)) continue;
      items.push_back(ItemOf(dev));
      break;
    }
  }
  return items;
}

std::vector<ChannelItem> ChannelsToAdd(const std::vector<ChannelItem>& ticked,
                                       const std::vector<ChannelKey>& inScheme) {
  std::vector<ChannelItem> added;
  // keyOf projects each element to its ChannelKey, so one search serves both the key vector and
  // the item vector.
  auto named = [](const std::string& name, const auto& keys, auto keyOf) {
    for (const auto& k : keys)
      if (keyOf(k).devName == name) return true;
    return false;
  };
  for (const ChannelItem& item : ticked) {
    if (named(item.key.devName, inScheme, [](const ChannelKey& k) -> const ChannelKey& { return k; })) continue;
    // Checking the items already taken drops a second ticked item of the same DevName, even when
    // its DevId differs.
    if (named(item.key.devName, added, [](const ChannelItem& i) -> const ChannelKey& { return i.key; })) continue;
    added.push_back(item);
  }
  return added;
}
