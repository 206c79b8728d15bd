#include "relay/login/relay_former_names_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/config_files/xml_entries.h"
#include "core/logs/client_log.h"
#include "platform/files/file_api.h"
#include "platform/text/bounded_xml.h"

namespace {

constexpr char kRoot[] = "RelayFormerNames";
constexpr char kSource[] = "RelayFormerNames.xml";
// What takes the place of a file of another store.
constexpr char kDefault[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RelayFormerNames />\n";

// A moment read from the attributes `name` and `name`Seq.
bool ReadMoment(const TiXmlElement* e, const char* name, std::optional<KeyMoment>* moment, bool* unordered) {
  return ReadKeyMoment(e->Attribute(name), e->Attribute((std::string(name) + "Seq").c_str()), moment, unordered);
}

// A kind: decimal, nothing else.
bool ReadType(const char* text, int* type) {
  if (text == nullptr || *text == '\0') return false;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, *type);
  return error == std::errc() && stop == end;
}

// A second since 1970: decimal, nothing else.
bool ReadSecond(const char* text, int64_t* second) {
  if (text == nullptr || *text == '\0') return false;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, *second);
  return error == std::errc() && stop == end;
}

bool ReadHolder(const TiXmlElement* e, RelayNameHolder* holder) {
  const char* mac = e->Attribute("Mac");
  const char* ip = e->Attribute("Ip");
  const char* name = e->Attribute("Now");
  if (mac == nullptr || *mac == '\0' || name == nullptr || *name == '\0' ||
      !ReadType(e->Attribute("Type"), &holder->type)) {
    return false;
  }
  holder->mac = mac;
  holder->ip = ip != nullptr ? ip : "";
  holder->name = name;
  return true;
}

const char* SnOf(const TiXmlElement* e) {
  const char* sn = e->Attribute("Sn");
  return sn != nullptr ? sn : "";
}

// A server's list: whole, or not at all (a device left out would read as one
// that left the server's list).
bool ReadList(const TiXmlElement* e, RelayServerList* list) {
  const char* server = e->Attribute("Server");
  if (server == nullptr || *server == '\0' || !ReadType(e->Attribute("Port"), &list->port) ||
      !ReadSecond(e->Attribute("Seen"), &list->seen)) {
    return false;
  }
  list->server = server;
  for (const TiXmlElement* d = e->FirstChildElement("Device"); d; d = d->NextSiblingElement("Device")) {
    RelayListedDevice device;
    if (!ReadHolder(d, &device.device)) return false;
    device.sn = SnOf(d);
    list->devices.push_back(std::move(device));
  }
  return true;
}

// The entries of the root; the number of those that cannot be used.
size_t ReadEntries(const TiXmlElement* root, RelayNames& names) {
  size_t bad = 0;
  bool unordered = false;  // a file written before the places of the moments were kept
  for (const TiXmlElement* e = root != nullptr ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Value(), "List") == 0) {
      RelayServerList list;
      if (ReadList(e, &list)) {
        names.lists.push_back(std::move(list));
      } else {
        ++bad;
        WriteLog(3, "%s: list left out, it cannot be read: %s", kSource, XmlEntryText(e).c_str());
      }
      continue;
    }
    const bool taken = std::strcmp(e->Value(), "Taken") == 0;
    if (!taken && std::strcmp(e->Value(), "Name") != 0) continue;
    RelayNameHolder holder;
    std::optional<KeyMoment> since;
    bool read = ReadHolder(e, &holder) && ReadMoment(e, "Since", &since, &unordered);
    if (read && taken) {
      read = since.has_value();
      if (read) names.takeovers.push_back(RelayNameTakeover{holder, *since});
    } else if (read) {
      std::optional<KeyMoment> until;
      const char* was = e->Attribute("Was");
      read = was != nullptr && *was != '\0' && ReadMoment(e, "Until", &until, &unordered) && until.has_value();
      if (read) {
        const char* left = e->Attribute("Left");
        const bool hasLeft = left != nullptr && std::strcmp(left, "1") == 0;
        names.entries.push_back(RelayNameEntry{holder, was, *until, since, hasLeft, hasLeft ? SnOf(e) : ""});
      }
    }
    if (!read) {
      ++bad;
      WriteLog(3, "%s: entry left out, it cannot be read: %s", kSource, XmlEntryText(e).c_str());
    }
  }
  // A file of an earlier version: its moments come in the order they were
  // noted (the oldest first), the names before the takeovers.
  uint64_t& last = names.lastSeq;
  last = 0;
  if (unordered) {
    for (RelayNameEntry& entry : names.entries) {
      entry.until.seq = ++last;
      if (entry.since && entry.since->seq == 0) entry.since.reset();
    }
    for (RelayNameTakeover& takeover : names.takeovers) takeover.since.seq = ++last;
  } else {
    for (const RelayNameEntry& entry : names.entries) {
      last = std::max({last, entry.until.seq, entry.since ? entry.since->seq : 0});
    }
    for (const RelayNameTakeover& takeover : names.takeovers) last = std::max(last, takeover.since.seq);
  }
  return bad;
}

// The content of the root element in a text that does not parse whole: up
// to its end tag, or to the end of a text cut short. False without a root of
// this store.
bool RootContent(std::string_view text, std::string* content) {
  const size_t start = FindXmlStartTag(text, kRoot, 0);
  if (start == std::string_view::npos) return false;
  const size_t tagEnd = text.find('>', start);
  content->clear();
  if (tagEnd == std::string_view::npos || text[tagEnd - 1] == '/') return true;
  const size_t close = text.find(std::string("</") + kRoot, tagEnd);
  *content = std::string(text.substr(tagEnd + 1, close == std::string_view::npos ? close : close - tagEnd - 1));
  return true;
}

void SetMoment(TiXmlElement* e, const char* name, const KeyMoment& moment) {
  e->SetAttribute(name, std::to_string(moment.at).c_str());
  e->SetAttribute((std::string(name) + "Seq").c_str(), std::to_string(moment.seq).c_str());
}

TiXmlElement* HolderElement(const char* name, const RelayNameHolder& holder) {
  auto* e = new TiXmlElement(name);
  e->SetAttribute("Mac", holder.mac.c_str());
  e->SetAttribute("Ip", holder.ip.c_str());
  e->SetAttribute("Type", holder.type);
  e->SetAttribute("Now", holder.name.c_str());
  return e;
}

}  // namespace

RelayNames ReadRelayNamesFile(const std::string& path, bool* writeBack) {
  RelayNames names;
  if (writeBack != nullptr) *writeBack = false;
  if (!fileapi::NameTaken(path)) {
    NoteStoreRead(path);  // none learned yet
    return names;
  }
  // A text that does not parse whole (cut short, edited by hand) is read
  // entry by entry: an entry that is no XML costs only itself.
  bool damaged = false;
  size_t leftOut = 0;
  const auto readText = [&](const std::string& text, TiXmlDocument& doc) {
    if (ParseBoundedXml(doc, text, kSource, TIXML_ENCODING_LEGACY)) return true;
    std::string content;
    if (!RootContent(text, &content)) return false;  // no file of this store: kept aside whole
    doc.Clear();
    auto* root = new TiXmlElement(kRoot);
    doc.LinkEndChild(root);
    leftOut = ParseXmlEntries(content, {"Name", "Taken", "List"}, root, kSource, "RelayFormerNames.xml: entry");
    damaged = true;
    return true;
  };
  TiXmlDocument doc;
  if (!LoadStoreOrWriteDefault(path, doc, kDefault, 0, kRoot, nullptr, readText)) return names;
  leftOut += ReadEntries(doc.RootElement(), names);
  if (!damaged && leftOut == 0) return names;

  // The file as it was is kept aside before what could be read of it is
  // written back; a file that cannot be copied is not written over.
  ConfigFileProblem problem{ConfigFileProblem::kLeft, path, ""};
  std::string bytes;
  if (fileapi::ReadWhole(path, bytes)) problem.copy = fileapi::WriteAside(path, bytes.data(), bytes.size());
  if (!problem.copy.empty()) problem.kind = ConfigFileProblem::kPartlyRead;
  problem.leftOut = static_cast<int>(leftOut);
  WriteLog(3, "%s is damaged: %zu entries of it left out, the others read (%s)", path.c_str(), leftOut,
           problem.copy.empty() ? "no copy could be made: left as it is" : ("kept as " + problem.copy).c_str());
  NoteStoreProblem(problem);
  if (writeBack != nullptr) *writeBack = problem.kind == ConfigFileProblem::kPartlyRead;
  return names;
}

bool WriteRelayNamesFile(const std::string& path, const RelayNames& names) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
  auto* root = new TiXmlElement(kRoot);
  doc.LinkEndChild(root);
  for (const RelayNameEntry& entry : names.entries) {
    TiXmlElement* e = HolderElement("Name", entry.device);
    e->SetAttribute("Was", entry.was.c_str());
    if (entry.since) SetMoment(e, "Since", *entry.since);
    SetMoment(e, "Until", entry.until);
    if (entry.left) e->SetAttribute("Left", "1");
    if (entry.left && !entry.sn.empty()) e->SetAttribute("Sn", entry.sn.c_str());
    root->LinkEndChild(e);
  }
  for (const RelayNameTakeover& takeover : names.takeovers) {
    TiXmlElement* e = HolderElement("Taken", takeover.device);
    SetMoment(e, "Since", takeover.since);
    root->LinkEndChild(e);
  }
  for (const RelayServerList& list : names.lists) {
    auto* e = new TiXmlElement("List");
    e->SetAttribute("Server", list.server.c_str());
    e->SetAttribute("Port", list.port);
    e->SetAttribute("Seen", std::to_string(list.seen).c_str());
    for (const RelayListedDevice& device : list.devices) {
      TiXmlElement* d = HolderElement("Device", device.device);
      if (!device.sn.empty()) d->SetAttribute("Sn", device.sn.c_str());
      e->LinkEndChild(d);
    }
    root->LinkEndChild(e);
  }
  return SaveConfigXml(doc, path);
}
