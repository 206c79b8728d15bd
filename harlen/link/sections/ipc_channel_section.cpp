// Section 5 (IPCChannelParam) and the camera search reply (4395).
//
//   IPCChannelParam  Channel: chanid, channame, used, ip, port, streammode,
//                    netmode, username, passwd (in this order; chanid first);
//                    written by channel number (ipc_channel.h)
//   search reply     the root holds ipcheadinfo elements: serial, username,
//                    password, rtpoverrtsp, videoport, ptzport, webport;
//                    IP, MASK, GW (IPv4 elements), HW, DNS1, DNS2
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "harlen/link/sections/address_elements.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// The fields of section 5, each by its rule (field_rules.h): a channel's
// camera address is dotted text (empty for a free channel).
constexpr FieldRule kIpcChannelRules[] = {
    TextRule("Channel", "channame", sizeof IpcChannelEntry::channame),
    FlagRule("Channel", "used"),
    TextRule("Channel", "ip", sizeof IpcChannelEntry::ip, "0123456789."),
    NumberRule("Channel", "port", 0, 65535),
    FlagRule("Channel", "streammode"),
    FlagRule("Channel", "netmode"),
    TextRule("Channel", "username", sizeof IpcChannelEntry::username),
    TextRule("Channel", "passwd", sizeof IpcChannelEntry::passwd),
};
enum IpcChannelRule { kChanName, kUsed, kIp, kPort, kStreamMode, kNetMode, kUserName, kPasswd };

}  // namespace

std::span<const FieldRule> IpcChannelFieldRules() { return kIpcChannelRules; }

int CHarlenLoader::LoadConfIPCChannel(const TiXmlElement* ipcChannelParam, IpcChannelTable& table) {
  TraceSectionBanner("CHarlenLoader::LoadConfIPCChannel");
  ClearRecord(table);
  if (ipcChannelParam == nullptr) return -1;
  unsigned elements = 0;
  for (const TiXmlElement* row = ipcChannelParam->FirstChildElement("Channel"); row != nullptr;
       row = row->NextSiblingElement("Channel")) {
    ++elements;
    // chanid picks the entry; what stands before it has no entry to go to
    // (and is not read).
    std::set<std::string> before;
    const TiXmlAttribute* id = row->FirstAttribute();
    for (; id != nullptr && std::string(id->Name()) != "chanid"; id = id->Next()) before.insert(id->Name());
    if (id == nullptr) continue;
    const int32_t chanid = ParseInt32(id->Value());
    if (chanid < 1 || chanid > kIpcChannels) {
      HarlenTrace("error chanid:%d\n", chanid);
      continue;
    }
    // A channel sent twice is the later element, whole: nothing of the
    // earlier one stays under it.
    IpcChannelEntry& entry = table.entries[chanid - 1];
    ClearRecord(entry);
    ForgetUnread(table, entry);
    entry.chanid = static_cast<uint32_t>(chanid);
    table.order.Note(static_cast<unsigned>(chanid));
    const auto after = [&](IpcChannelRule rule) {
      return before.count(kIpcChannelRules[rule].attribute) != 0 ? nullptr : row;
    };
    TakeText(after(kChanName), kIpcChannelRules[kChanName], table, entry.channame);
    TakeNumber(after(kUsed), kIpcChannelRules[kUsed], table, entry.used);
    TakeText(after(kIp), kIpcChannelRules[kIp], table, entry.ip);
    TakeNumber(after(kPort), kIpcChannelRules[kPort], table, entry.port);
    TakeNumber(after(kStreamMode), kIpcChannelRules[kStreamMode], table, entry.streammode);
    TakeNumber(after(kNetMode), kIpcChannelRules[kNetMode], table, entry.netmode);
    TakeText(after(kUserName), kIpcChannelRules[kUserName], table, entry.username);
    TakeText(after(kPasswd), kIpcChannelRules[kPasswd], table, entry.passwd);
  }
  // Skipped elements count too, but never past the table's 16 entries.
  table.count = Capped(elements, kIpcChannels);
  if (elements > kIpcChannels) TraceRowsIgnored(kIpcChannels);
  HarlenTrace("ipc channels %u", table.count);
  return table.unread.Any() ? -1 : 0;
}

int CHarlenLoader::LoadFindroHeadInfo(const TiXmlElement* ipcheadinfo, IpcHeadInfo& info) {
  TraceElementBanner("CHarlenLoader::LoadFindroHeadInfo");
  ClearRecord(info);
  AttrText(ipcheadinfo, "serial", info.serial);
  AttrText(ipcheadinfo, "username", info.username);
  AttrText(ipcheadinfo, "password", info.password);
  info.rtpoverrtsp = static_cast<uint16_t>(AttrInt(ipcheadinfo, "rtpoverrtsp"));
  info.videoport = static_cast<uint16_t>(AttrInt(ipcheadinfo, "videoport"));
  info.ptzport = static_cast<uint16_t>(AttrInt(ipcheadinfo, "ptzport"));
  info.webport = static_cast<uint16_t>(AttrInt(ipcheadinfo, "webport"));
  if (LoadHostAddresses(ipcheadinfo, info.ip, info.mask, info.gateway, info.mac) != 0 ||
      LoadLenientIpv4Child(ipcheadinfo, "DNS1", info.dns1) != 0 ||
      LoadLenientIpv4Child(ipcheadinfo, "DNS2", info.dns2) != 0) {
    return -1;
  }
  HarlenTrace("serial %s username %s videoport %u ptzport %u webport %u", info.serial, info.username, info.videoport,
              info.ptzport, info.webport);
  return 0;
}

int CHarlenLoader::LoadAllFindroHeadInfo(const TiXmlElement* root, IpcSearchList& list) {
  TraceSectionBanner("CHarlenLoader::LoadAllFindroHeadInfo");
  ClearRecord(list);
  if (root == nullptr) return -1;
  list.count = ForEachRow(
      root, "ipcheadinfo", kIpcSearchResults,
      [&](const TiXmlElement* row, unsigned taken) {
        if (LoadFindroHeadInfo(row, list.cameras[taken]) == 0) return Row::kTaken;
        HarlenTrace("load index %u ipc head info failed.", taken);
        ClearRecord(list.cameras[taken]);
        return Row::kStop;  // the first camera that does not read ends the list
      },
      "Configured ipc rows > %u, egnored.");
  return 0;
}

namespace {

bool IsEmpty(const IpcChannelEntry& entry) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
  return std::all_of(bytes, bytes + sizeof entry, [](unsigned char b) { return b == 0; });
}

TiXmlElement* GenChannelRow(unsigned chanid, const IpcChannelEntry& entry) {
  auto* row = new TiXmlElement("Channel");
  row->SetAttribute("chanid", static_cast<int>(chanid));
  SetAttrText(row, "channame", entry.channame);
  SetAttrUint(row, "used", entry.used);
  SetAttrText(row, "ip", entry.ip);
  row->SetAttribute("port", entry.port);
  row->SetAttribute("streammode", entry.streammode);
  row->SetAttribute("netmode", entry.netmode);
  SetAttrText(row, "username", entry.username);
  SetAttrText(row, "passwd", entry.passwd);
  return row;
}

}  // namespace

// Every channel is written under its own number, whatever the entry's chanid
// holds: a channel the NVR sent and the window emptied (its entry cleared to
// zero) goes out as that channel with no camera, so that the NVR empties it
// rather than keeping what it had; a channel it did not send goes out only
// once something was put in it.
TiXmlElement* CHarlenGenXMLNode::GenIPCChannel(const IpcChannelTable& table) {
  auto* root = new TiXmlElement("IPCChannelParam");
  ForEachRowToWrite(
      table.order, kIpcChannels,
      [&](unsigned chanid) { return table.order.Holds(chanid) || !IsEmpty(table.entries[chanid - 1]); },
      [&](unsigned chanid) { AddChild(root, GenChannelRow(chanid, table.entries[chanid - 1])); });
  return root;
}

int CHarlenSaveString::SaveConfIPCChannel(const IpcChannelTable& table, std::string& text) {
  text = PrintSectionText(GenIPCChannel(table));
  return 0;
}
