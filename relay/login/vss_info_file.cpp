#include "relay/login/vss_info_file.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "core/config_files/config_xml.h"
#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"

const char kVssInfoEmpty[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n</VssList>";

std::string VssInfoPath() { return ConfigFilePath("VssInfo.xml"); }

namespace {

// A file that cannot be loaded is written empty in one block (one that
// cannot be parsed kept beside it first); a folder in its place is left alone.
bool Load(const std::string& path, TiXmlDocument* doc) {
  if (!LoadConfigOrWriteDefault(path, *doc, kVssInfoEmpty, kVssInfoBlockSize)) return false;
  if (doc->RootElement() != nullptr) return true;
  char block[kVssInfoBlockSize] = {};  // no element to lose
  std::memcpy(block, kVssInfoEmpty, sizeof kVssInfoEmpty - 1);
  fileapi::WriteWhole(path, block, sizeof block);
  return false;
}

}  // namespace

bool ReadVssInfoFile(std::vector<VssServerEntry>* servers) {
  servers->clear();
  const std::string path = VssInfoPath();
  TiXmlDocument doc;
  if (!Load(path, &doc)) {
    WriteLog(6, "CVemo2Login::Run(): cannot load %s", path.c_str());
    return false;
  }
  for (const TiXmlElement* child = doc.RootElement()->FirstChildElement(); child; child = child->NextSiblingElement()) {
    VssServerEntry entry;
    CopyFixedText(entry.DevName, child->Attribute("DevName"));
    CopyFixedText(entry.IPAddr, child->Attribute("IPAddr"));
    CopyFixedText(entry.LoginName, child->Attribute("LoginName"));
    CopyFixedText(entry.Password, child->Attribute("Password"));
    if (const char* port = child->Attribute("nPort")) entry.nPort = std::atoi(port);
    servers->push_back(entry);
  }
  return true;
}
