/*
 * Keeps the selected PTZ protocol index as the SelIndex attribute of the first element under the
 * root of PtzProtocol.xml. Writing and clearing share Rewrite, which reloads the file and empties
 * its root before filling it, so afterwards the root holds at most that one element.
 */
#include "settings/local/ptz_protocol_file.h"

#include <tinyxml.h>

#include <string>

#include "core/config_files/config_xml.h"

namespace {

constexpr const char* kFileName = "PtzProtocol.xml";
constexpr const char* kElement = "PtzProtocol";
constexpr const char* kDefaultDocument = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PtzProtocol>\n</PtzProtocol>";

// Loads the file, empties its root and lets `fill` add the new children.
template <class Fill>
bool Rewrite(Fill fill) {
  const std::string path = ConfigFilePath(kFileName);
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return false;
  TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return false;
  // The root is emptied first so that a repeated write replaces the element instead of adding a
  // second one, which the reader would ignore.
  root->Clear();
  fill(root);
  return SaveConfigXml(doc, path);
}

}  // namespace

PtzProtocolChoice ReadPtzProtocolChoice() {
  PtzProtocolChoice choice;
  TiXmlDocument doc;
  if (!LoadConfigOrWriteDefault(ConfigFilePath(kFileName), doc, kDefaultDocument)) {  // the text alone
    return choice;
  }
  const TiXmlElement* root = doc.RootElement();
  const TiXmlElement* first = root != nullptr ? root->FirstChildElement() : nullptr;
  // No child, or a SelIndex that is missing or not an integer, gives index -1.
  if (first != nullptr && first->QueryIntAttribute("SelIndex", &choice.index) == TIXML_SUCCESS) {
    choice.stored = true;
  } else {
    choice.index = -1;
  }
  return choice;
}

bool WritePtzProtocolChoice(int index) {
  return Rewrite([index](TiXmlElement* root) {
    auto* element = new TiXmlElement(kElement);
    element->SetAttribute("SelIndex", index);
    root->LinkEndChild(element);
  });
}

bool ClearPtzProtocolChoice() {
  // The empty fill leaves only the bare root, which the reader turns into index -1.
  return Rewrite([](TiXmlElement*) {});
}
