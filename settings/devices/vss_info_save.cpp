/*
 * Rewrites the relay servers file from a list, keeping the loaded document's declaration and root
 * element.
 */
#include "settings/devices/vss_info_save.h"

#include <tinyxml.h>

#include "core/config_files/config_xml.h"
#include "core/logs/client_log.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"

bool SaveVssInfo(const std::list<Vemo2Node>& servers) {
  const std::string path = VssInfoPath();
  TiXmlDocument doc;
  TiXmlElement* root = LoadConfigDocument(path, doc) ? doc.RootElement() : nullptr;
  if (root == nullptr) {
    WriteLog(3, "CSettingDevInfoDlg::SaveVssInfo(): cannot load %s, the relay servers are not saved", path.c_str());
    return false;
  }
  // Clear removes only the root's children, so every saved server is replaced.
  root->Clear();
  for (const Vemo2Node& server : servers) {
    auto* element = new TiXmlElement("Vemo2Node");
    element->SetAttribute("DevName", server.DevName);
    element->SetAttribute("IPAddr", server.IPAddr);
    element->SetAttribute("LoginName", server.LoginName);
    element->SetAttribute("Password", server.Password);
    // The port is written as a number attribute.
    element->SetAttribute("nPort", server.nPort);
    root->LinkEndChild(element);
  }
  if (!SaveConfigXml(doc, path)) {
    WriteLog(3, "CSettingDevInfoDlg::SaveVssInfo(): cannot write %s, the relay servers are not saved", path.c_str());
    return false;
  }
  return true;
}
