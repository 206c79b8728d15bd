/*
 * Keeps the cascade file of relay devices whose video is asked for at start. Loading hands each
 * child element of the root to a callback as an entry; saving rebuilds the file from the old
 * entries of servers without a device list plus the devices those with one show now. Every server
 * lookup walks g_lstVssInfo, matching the address exactly and the port. CCascadeInvites reads the
 * file once at start, invites the entries whose server already has its list, and holds the others
 * in m_waiting until OnFirstDeviceList names their server.
 */
#include "relay/remote_dev_info.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config_files/config_xml.h"
#include "core/logs/client_log.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "pelk/pelk.h"
#include "platform/files/file_api.h"
#include "relay/login/vss_info.h"
#include "relay/relay_names.h"

const char kRemoteDevInfoEmpty[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevList>\n</DevList>";

namespace {

std::string RemoteDevInfoPath() { return ConfigFilePath("RemoteDevInfo.xml"); }

template <size_t N>
void ReadAttribute(const TiXmlElement* element, const char* name, char (&field)[N]) {
  CopyFixedText(field, element->Attribute(name));
}

const Vemo2Node* FindServer(const char* ip, int port) {
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (std::strcmp(server.IPAddr, ip) == 0 && server.nPort == port) return &server;
  }
  return nullptr;
}

void AppendEntry(TiXmlElement* root, const char* parentIp, int parentPort, const char* myIp, const char* mac,
                 const char* devName, const RemoteDevPlace& place) {
  // Once linked, the element is the root's (TinyXML's LinkEndChild takes ownership), so it is not
  // deleted here.
  auto* element = new TiXmlElement("RemodeDev");
  element->SetAttribute("ParentIp", parentIp);
  element->SetAttribute("ParentPort", parentPort);
  element->SetAttribute("MyIp", myIp);
  element->SetAttribute("Mac", mac);
  element->SetAttribute("DevName", devName);
  // Without a pane no place is written; read back, such an entry keeps RemoteDevPlace's default,
  // pane -1.
  if (place.pane >= 0) {
    element->SetAttribute("MonitorNum", place.monitor);
    element->SetAttribute("WndNo", place.pane);
  }
  root->LinkEndChild(element);
}

}  // namespace

BOOL LoadRemoteDevInfo(const std::function<void(const RemoteDevEntry&)>& onEntry) {
  const std::string path = RemoteDevInfoPath();
  if (!fileapi::Exists(path)) {
    // Only an absent file is created; a present but empty or damaged one goes to the parse branch
    // below.
    fileapi::WriteWhole(path, kRemoteDevInfoEmpty, std::strlen(kRemoteDevInfoEmpty));
    return FALSE;
  }
  TiXmlDocument doc;
  if (!LoadConfigDocument(path, doc) || !doc.RootElement()) {
    // Kept: the devices it lists are not thrown away for a damaged byte.
    WriteLog(6, "LoadRemoteDevInfo: cannot parse %s", path.c_str());
    return FALSE;
  }
  for (const TiXmlElement* child = doc.RootElement()->FirstChildElement(); child; child = child->NextSiblingElement()) {
    RemoteDevEntry entry;
    ReadAttribute(child, "ParentIp", entry.ParentIp);
    ReadAttribute(child, "MyIp", entry.MyIp);
    ReadAttribute(child, "Mac", entry.Mac);
    ReadAttribute(child, "DevName", entry.DevName);
    // Without the attribute the port stays 0, which then matches no server port other than 0.
    child->QueryIntAttribute("ParentPort", &entry.ParentPort);
    // A place is read whole or not at all.
    RemoteDevPlace place;
    // Both numbers must parse and be non-negative: MonitorNum="1" with no WndNo leaves entry.place
    // at monitor 0, pane -1, even though the local place already holds monitor 1.
    if (child->QueryIntAttribute("MonitorNum", &place.monitor) == TIXML_SUCCESS &&
        child->QueryIntAttribute("WndNo", &place.pane) == TIXML_SUCCESS && place.monitor >= 0 && place.pane >= 0) {
      entry.place = place;
    }
    if (onEntry) onEntry(entry);
  }
  return TRUE;
}

BOOL SaveRemoteDevInfo(const RemoteDevPlaceOf& placeOf) {
  const std::string path = RemoteDevInfoPath();
  // A file that cannot be read is left as it is: nothing is written over it.
  TiXmlDocument doc;
  // TRUE here means nothing was written, not a write failure: a file that is missing or cannot be
  // parsed stays as it is.
  if (!fileapi::Exists(path) || !LoadConfigDocument(path, doc)) {
    WriteLog(6, "CVistarelDlg::SaveRemoteDevInfo(): cannot load %s, nothing written", path.c_str());
    return TRUE;
  }
  TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return TRUE;
  // Entries of relay servers without a device list now (not listed, or
  // listed offline until they are back) are kept: a server that was
  // unreachable this session does not lose its cascade devices.
  std::vector<RemoteDevEntry> kept;
  // The file is parsed a second time, before the root is cleared, so the kept entries come from
  // the file on disk.
  LoadRemoteDevInfo([&](const RemoteDevEntry& entry) {
    const Vemo2Node* server = FindServer(entry.ParentIp, entry.ParentPort);
    if (server == nullptr || !server->bHasDeviceList) kept.push_back(entry);
  });
  // Every child of the root goes, whatever its name, and is written back as RemodeDev only if it
  // was kept.
  root->Clear();
  for (const RemoteDevEntry& entry : kept) {
    AppendEntry(root, entry.ParentIp, entry.ParentPort, entry.MyIp, entry.Mac, entry.DevName, entry.place);
  }
  // The devices shown here now (states 2 and 4) are asked for again at the next start.
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (!server.bHasDeviceList) continue;
    for (const RelayDevice& dev : server.lstRelayDevice) {
      // A device of a listed server in any other state is dropped from the file, even if an older
      // entry named it.
      if (dev.nState != 2 && dev.nState != 4) continue;
      AppendEntry(root, server.IPAddr, server.nPort, dev.IPAddr, dev.MACAddr, dev.DevName,
                  placeOf ? placeOf(dev) : RemoteDevPlace{});
    }
  }
  // Written to a new file that replaces the old one only when it is whole.
  return SaveConfigXml(doc, path) ? TRUE : FALSE;
}

int RemoteDevChannel(const RelayDevice& device) {
  return static_cast<int>(Pelk_ChannelWord(device.nType, device.DevName));
}

BOOL InviteRemoteDevVideo(const char* parentIp, int parentPort, const char* myIp, const char* mac, const char* devName,
                          int mainLayout, RemoteDevInvite* asked) {
  if (!parentIp || !myIp || !mac || !devName) return FALSE;
  const Vemo2Node* server = nullptr;
  for (const Vemo2Node& each : g_lstVssInfo) {
    if (std::strcmp(each.IPAddr, parentIp) == 0 && each.nPort == parentPort && each.bHasDeviceList) {
      server = &each;
      break;
    }
  }
  if (server == nullptr) return FALSE;
  // The first device with the same IP, MAC and name decides: if it cannot be asked for, the search
  // stops there with FALSE.
  for (const RelayDevice& dev : server->lstRelayDevice) {
    if (std::strcmp(dev.IPAddr, myIp) != 0 || std::strcmp(dev.MACAddr, mac) != 0 ||
        std::strcmp(dev.DevName, devName) != 0)
      continue;
    // The search ends at the device: only an online one is asked for (a
    // recording camera is online too).
    if (!RelayDeviceAskable(dev.nState)) return FALSE;
    int stream = dev.nStream;
    // Example: with mainLayout 4 and g_bAutoSwitchStream on, a device whose nStream is 0 is asked
    // for on stream 1.
    if ((mainLayout == 1 || mainLayout == 4 || mainLayout == 6) && g_bAutoSwitchStream) stream = 1;
    const std::string key = FormatDeviceKey(dev.MACAddr, dev.IPAddr);
    Pelk_InviteDeviceVideo(server->nLoginHandle, key.c_str(), stream, RemoteDevChannel(dev));
    // device points into the server's lstRelayDevice in g_lstVssInfo; it stays valid only as long
    // as that list is not changed.
    if (asked) *asked = RemoteDevInvite{&dev, stream, RemoteDevChannel(dev)};
    return TRUE;
  }
  return FALSE;
}

namespace {

bool ServerHasList(const char* ip, int port) {
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (std::strcmp(server.IPAddr, ip) == 0 && server.nPort == port && server.bHasDeviceList) return true;
  }
  return false;
}

}  // namespace

void CCascadeInvites::Start(int mainLayout) {
  // A second Start drops the entries still waiting from the first.
  m_waiting.clear();
  LoadRemoteDevInfo([&](const RemoteDevEntry& entry) {
    if (!ServerHasList(entry.ParentIp, entry.ParentPort)) {
      m_waiting.push_back(entry);
      return;
    }
    // Invited while the file is being read, so m_onAsked runs inside LoadRemoteDevInfo's loop.
    Invite(entry, mainLayout);
  });
}

void CCascadeInvites::Invite(const RemoteDevEntry& entry, int mainLayout) const {
  RemoteDevInvite asked;
  if (InviteRemoteDevVideo(entry.ParentIp, entry.ParentPort, entry.MyIp, entry.Mac, entry.DevName, mainLayout,
                           &asked) &&
      m_onAsked) {
    m_onAsked(entry, asked);
  }
}

void CCascadeInvites::OnFirstDeviceList(const char* serverIp, int serverPort, int mainLayout) {
  if (serverIp == nullptr) return;
  std::vector<RemoteDevEntry> due;
  // Matching entries are taken out of m_waiting before any invitation is made, so an entry is
  // invited once only, and the callbacks run after this loop is done.
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (std::strcmp(it->ParentIp, serverIp) == 0 && it->ParentPort == serverPort) {
      due.push_back(*it);
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  for (const RemoteDevEntry& entry : due) Invite(entry, mainLayout);
}
