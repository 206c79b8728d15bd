/*
 * Reads the device records of the cloud account service's answers into DevInfo and sets how those
 * devices are reached. ReadCloudDeviceFields fills the key, address and login fields from a
 * record's child elements, with CloudDeviceType mapping the type number. SetCloudDeviceAccess then
 * chooses the access fields from the DevType already set. ReadCloudNetwork parses the separate
 * registration text.
 */
#include "core/devices/cloud_device.h"

#include <tinyxml.h>

#include <cstdlib>
#include <string>

#include "core/program/startup_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"
#include "platform/text/bounded_xml.h"

namespace {

const char* ChildText(const TiXmlElement* parent, const char* name) {
  return GetNodeText(parent->FirstChildElement(name));
}

}  // namespace

int CloudDeviceType(int cloudType) {
  switch (cloudType) {
    // Example: cloud type 100 gives 1, 200 or 400 give kDevTypeNvr, and 300 or any unknown number
    // give 0.
    case 100: return 1;
    case 200:
    case 400: return kDevTypeNvr;
    default: return 0;
  }
}

void ReadCloudDeviceFields(const TiXmlElement* node, DevInfo* device) {
  const char* id = ChildText(node, "DevID");
  const char* name = ChildText(node, "devname");
  CopyFixedText(device->DevId, id);
  // An empty devname falls back to the DevId, so such a record is shown under its DevId.
  CopyFixedText(device->DevName, *name != '\0' ? name : id);
  CopyFixedText(device->DevSN, ChildText(node, "devsn"));
  // atoi yields 0 for an empty or non-numeric devtype, which CloudDeviceType maps to 0.
  device->DevType = CloudDeviceType(std::atoi(ChildText(node, "devtype")));
  CopyFixedText(device->IPAddr, ChildText(node, "devip"));
  device->PtzPort = std::atoi(ChildText(node, "devptzport"));
  CopyFixedText(device->LoginName, ChildText(node, "devloginuser"));
  CopyFixedText(device->LoginPsw, StoredDevicePassword(ChildText(node, "devloginpass")).c_str());
}

void SetCloudDeviceAccess(DevInfo* device) {
  // Depends on DevType being set first, as ReadCloudDeviceFields does.
  if (device->DevType == kDevTypeNvr) {
    device->VisitMod = 1;
    device->RtpOverRtsp = 2;
  } else {
    device->RtpOverRtsp = 1;
  }
  CopyFixedText(device->Resolution, "cif");
  CopyFixedText(device->DefRes, "cif");
}

CloudNetwork ReadCloudNetwork(const char* regInfo) {
  CloudNetwork network;
  TiXmlDocument document;
  // A null registration is parsed as empty text, which has no root element, so the default
  // CloudNetwork is returned.
  ParseBoundedXml(document, regInfo != nullptr ? regInfo : "", "a cloud device's registration");
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr) return network;
  // The network element may be the root itself or a direct child of it.
  const TiXmlElement* element = std::string(root->Value()) == "network" ? root : root->FirstChildElement("network");
  if (element == nullptr) return network;
  network.ip = ChildText(element, "ip");
  network.web = std::atoi(ChildText(element, "web"));
  network.ptz = std::atoi(ChildText(element, "ptz"));
  network.ph = std::atoi(ChildText(element, "ph"));
  network.video = std::atoi(ChildText(element, "video"));
  return network;
}
