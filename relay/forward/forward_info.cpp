/*
 * Reads and writes the forwarding server's settings file with TinyXML, and lists this machine's
 * IPv4 addresses for the page to choose from. LoadForwardInfo fills a ForwardSettings from the
 * root's first child, and SaveForwardInfo rewrites that child; saving needs a file that loads and
 * has a root. LocalAddresses merges the resolver's answer for the host name with the addresses of
 * interfaces that are up, and FindAddressByPrefix picks the saved address out of such a list.
 */
#include "relay/forward/forward_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/config_files/config_xml.h"
#include "platform/files/file_api.h"

const char kForwardInfoEmpty[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded>\n</Forwarded>";

namespace {
std::string Text(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  // A missing attribute gives an empty text; a longer value is cut to its first 255 bytes.
  return value ? std::string(value).substr(0, 255) : std::string();
}
}  // namespace

BOOL LoadForwardInfo(ForwardSettings* settings) {
  const std::string path = ConfigFilePath("ForwardInfo.xml");
  TiXmlDocument doc;
  // The default is written when the file cannot be loaded (one that cannot be
  // parsed kept beside it first); a folder in its place is left alone.
  if (!LoadConfigOrWriteDefault(path, doc, kForwardInfoEmpty, kForwardInfoBlockSize)) return FALSE;
  // A document that loads but has no root element is replaced by the empty document, padded with
  // zero bytes to the full block, and reported as not read.
  if (!doc.RootElement()) {
    char block[kForwardInfoBlockSize] = {};
    std::memcpy(block, kForwardInfoEmpty, sizeof kForwardInfoEmpty - 1);
    fileapi::WriteWhole(path, block, sizeof block);
    return FALSE;
  }
  *settings = ForwardSettings{};
  if (const TiXmlElement* forward = doc.RootElement()->FirstChildElement()) {
    settings->ipAddr = Text(forward, "IPAddr");
    settings->port = Text(forward, "Port");
    settings->channelCount = Text(forward, "ChannelCount");
    settings->userCount = Text(forward, "UserCount");
    // Running stays 0, from the reset above, when the attribute is absent.
    forward->QueryIntAttribute("Running", &settings->running);
  }
  return TRUE;
}

BOOL SaveForwardInfo(const ForwardSettings& settings) {
  const std::string path = ConfigFilePath("ForwardInfo.xml");
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc) || doc.RootElement() == nullptr) return FALSE;
  TiXmlElement* root = doc.RootElement();
  // All of the root's children go, so the file holds only the one element written next; the root
  // owns that element once it is linked.
  root->Clear();
  auto* forward = new TiXmlElement("Forward");
  forward->SetAttribute("IPAddr", settings.ipAddr.c_str());
  forward->SetAttribute("Port", settings.port.c_str());
  forward->SetAttribute("ChannelCount", settings.channelCount.c_str());
  forward->SetAttribute("UserCount", settings.userCount.c_str());
  forward->SetAttribute("Running", settings.running);
  root->LinkEndChild(forward);
  return SaveConfigXml(doc, path) ? TRUE : FALSE;
}

namespace {

std::string DottedText(const sockaddr* address) {
  char text[INET_ADDRSTRLEN] = {};
  // Reads the address as IPv4; both callers pass only AF_INET entries.
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  return text;
}

// The host name's IPv4 addresses, in the resolver's order.
std::vector<std::string> ResolvedHostAddresses() {
  std::vector<std::string> addresses;
  char host[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays terminated even when it is
  // cut short.
  if (gethostname(host, sizeof host - 1) != 0) return addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &answer) != 0) return addresses;
  for (const addrinfo* item = answer; item; item = item->ai_next) {
    if (item->ai_addr != nullptr && item->ai_family == AF_INET) addresses.push_back(DottedText(item->ai_addr));
  }
  freeaddrinfo(answer);
  return addresses;
}

// The IPv4 addresses of the interfaces that are up.
std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET || (item->ifa_flags & IFF_UP) == 0) continue;
    addresses.push_back(DottedText(item->ifa_addr));
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace

std::vector<std::string> MergeLocalAddresses(const std::vector<std::string>& resolved,
                                             const std::vector<std::string>& interfaces) {
  std::vector<std::string> addresses;
  for (const std::vector<std::string>* source : {&resolved, &interfaces}) {
    for (const std::string& address : *source) {
      // The first occurrence wins: resolved {a, b} and interfaces {b, c} give {a, b, c}.
      if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
        addresses.push_back(address);
      }
    }
  }
  return addresses;
}

std::vector<std::string> LocalAddresses() { return MergeLocalAddresses(ResolvedHostAddresses(), InterfaceAddresses()); }

int FindAddressByPrefix(const std::vector<std::string>& items, const std::string& saved) {
  const int count = static_cast<int>(items.size());
  const QString prefix = QString::fromStdString(saved);
  for (int step = 1; step <= count; ++step) {
    // Indexes run 1, 2, …, count-1 and then 0; with three items the order is 1, 2, 0. An empty
    // list skips the loop and gives -1, and an empty `saved` matches the first index tried.
    const int index = step % count;
    if (QString::fromStdString(items[index]).startsWith(prefix, Qt::CaseInsensitive)) return index;
  }
  return -1;
}
