/*
 * Turns a cloud address into device records. SplitCloudAddress gives the device id and host, and
 * RequestCloudDevInfo fetches the XML answer. PlanCloudAdd then reads the answer, one
 * CloudDeviceRecord per entry, and drops serial numbers already listed, all before anything is
 * added. AddCloudDeviceRecords passes each chosen record to the common channel steps of dev_add.h,
 * and g_lstDevInfo is only read here, under g_csAppData.
 */
#include "settings/devices/cloud_dev_add.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/devices/cloud_device.h"
#include "core/devices/former_names.h"
#include "core/login/cloud_client.h"
#include "core/logs/client_log.h"
#include "core/program/startup_settings.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"
#include "platform/text/bounded_xml.h"
#include "relay/udp/cloud_device_fetch.h"
#include "settings/devices/dev_form.h"
#include "settings/devices/host_lookup.h"

namespace {

const char* ChildText(const TiXmlElement* parent, const char* name) {
  return GetNodeText(parent->FirstChildElement(name));
}

// Counts every element child of every "ls", whatever its name, so the limit covers all lists,
// including those after an "err" that would stop the reading.
int CountEntries(const TiXmlElement* root) {
  int count = 0;
  for (const TiXmlElement* ls = root->FirstChildElement("ls"); ls != nullptr; ls = ls->NextSiblingElement("ls")) {
    for (const TiXmlElement* e = ls->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) ++count;
  }
  return count;
}

}  // namespace

bool SplitCloudAddress(const std::string& address, std::string* devId, std::string* host) {
  const size_t dot = address.find('.');
  // Only the first '.' splits: "12ab.cloud.example" gives "12ab" and "cloud.example", while
  // ".host" and "12ab." are rejected.
  if (dot == std::string::npos || dot == 0 || dot + 1 == address.size()) return false;
  *devId = address.substr(0, dot);
  *host = address.substr(dot + 1);
  return true;
}

CloudDevInfoAnswer RequestCloudDevInfo(const std::string& host, const std::string& devId) {
  CloudDevInfoAnswer out;
  // The lookup only proves that the host resolves; the cloud client is given the name, not the
  // looked-up address.
  if (LookUpIpv4(host, kHostLookupMs).empty()) {
    out.result = kCloudNoHost;
    return out;
  }
  auto buffer = std::make_unique<char[]>(kCloudAnswerBufferSize);
  // Goes in as the buffer's capacity and is read back as the answer's length, which is kept only
  // on kCloudOk with a non-empty answer.
  int size = kCloudAnswerBufferSize;
  out.result = CloudGetDevInfo(host.c_str(), CloudDevicePort(), devId.c_str(), buffer.get(), &size);
  if (out.result == kCloudOk && size > 0) out.answer.assign(buffer.get(), static_cast<size_t>(size));
  return out;
}

DevInfo CloudDeviceRecord(const TiXmlElement* entry, const std::string& clientIp, const CloudDevForm& form) {
  DevInfo dev;
  ReadCloudDeviceFields(entry, &dev);
  // These are taken from the entry first; the LAN branch below replaces them along with the
  // address and the PTZ port.
  dev.WebPort = std::atoi(ChildText(entry, "devwebport"));
  dev.VideoPort = std::atoi(ChildText(entry, "devvideoport"));
  // An empty clientIp never matches, so such devices keep their public address and ports.
  if (!clientIp.empty() && FixedTextView(dev.IPAddr) == clientIp) {
    // Behind the same public address as this client: reached on the LAN.
    const CloudNetwork network = ReadCloudNetwork(ChildText(entry, "devreginfo"));
    CopyFixedText(dev.IPAddr, network.ip.c_str());
    dev.PtzPort = network.ptz;
    dev.WebPort = network.web;
    dev.VideoPort = network.video;
  }
  dev.nPltDev = 1;
  SetCloudDeviceAccess(&dev);
  CopyFixedText(dev.LoginName, form.login.c_str());
  CopyFixedText(dev.LoginPsw, StoredDevicePassword(form.password.c_str()).c_str());
  CopyFixedText(dev.GroupName, form.group.c_str());
  CopyFixedText(dev.DevDomainName, form.address.c_str());
  return dev;
}

CloudDevices ReadCloudDevices(const std::string& answer, const CloudDevForm& form) {
  CloudDevices result;
  TiXmlDocument document;
  ParseBoundedXml(document, answer, "the cloud device answer");
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr) {
    WriteLog(3, "CSettingDevInfoDlg::AddCloudDevice(): the answer is no XML document, ignored");
    return result;
  }
  result.parsed = true;
  const int entries = CountEntries(root);
  // The limit is checked over the whole answer before any entry is read, so 257 entries give no
  // record at all.
  if (entries > kMaxCloudDevices) {
    WriteLog(3, "CSettingDevInfoDlg::AddCloudDevice(): the answer lists %d devices, none added", entries);
    result.tooMany = true;
    return result;
  }
  // Filled as the children are walked in order, so only "ls" elements that come after the "ip" see
  // it.
  std::string clientIp;
  for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const std::string name = child->Value();
    if (name == "err") {
      result.refused = std::atoi(GetNodeText(child)) != 0;
    } else if (name == "ip") {
      clientIp = GetNodeText(child);
    } else if (name == "ls") {
      for (const TiXmlElement* entry = child->FirstChildElement(); entry != nullptr;
           entry = entry->NextSiblingElement()) {
        DevInfo dev = CloudDeviceRecord(entry, clientIp, form);
        if (dev.IPAddr[0] != '\0') result.records.push_back(std::move(dev));
      }
    }
    // Checked after each child, so an "err" of 0 lets the reading go on, and records from "ls"
    // elements before a non-zero "err" are kept.
    if (result.refused) {
      WriteLog(3, "CSettingDevInfoDlg::AddCloudDevice(): the cloud service refused (err %s)", ChildText(root, "err"));
      break;
    }
  }
  return result;
}

std::vector<DevInfo> CloudRecordsToAdd(const std::vector<DevInfo>& records, const std::vector<const DevInfo*>& going) {
  std::vector<DevInfo> adding;
  // The lock is held for the whole pass, so g_lstDevInfo cannot change between the checks.
  CsLock lock(&g_csAppData);
  for (const DevInfo& dev : records) {
    const auto sameSerial = [&dev](const DevInfo& other) {
      return FixedTextView(other.DevSN) == FixedTextView(dev.DevSN);
    };
    const bool listed = std::any_of(g_lstDevInfo.begin(), g_lstDevInfo.end(), [&](const DevInfo& other) {
      // Entries of `going` are matched by address, so its pointers must point into g_lstDevInfo
      // itself.
      return sameSerial(other) && std::find(going.begin(), going.end(), &other) == going.end();
    });
    // A serial that appears twice in `records` is added once, as its first record: records sn1,
    // sn1, sn2 with sn2 already listed give only the first.
    if (!listed && std::none_of(adding.begin(), adding.end(), sameSerial)) adding.push_back(dev);
  }
  return adding;
}

void AddCloudDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services) {
  ChannelSteps steps;
  steps.timeSync = true;
  steps.caller = "CSettingDevInfoDlg::OnBnClickedBtnIpcAdd()";
  for (const DevInfo& dev : records) {
    AddDeviceChannel(dev, steps, services);
    NoteKeyTaken(FixedTextView(dev.DevId), FixedTextView(dev.DevName), std::time(nullptr));
  }
}

CloudAddPlan PlanCloudAdd(const std::string& answer, const CloudDevForm& form) {
  const CloudDevices devices = ReadCloudDevices(answer, form);
  CloudAddPlan plan;
  plan.parsed = devices.parsed;
  plan.tooMany = devices.tooMany;
  plan.refused = devices.refused;
  // Counted per record, before duplicates within the answer are dropped, so two entries with one
  // listed serial count 2.
  for (const DevInfo& dev : devices.records) plan.listed += IsDevSNExist(dev.DevSN) ? 1 : 0;
  plan.records = CloudRecordsToAdd(devices.records);
  return plan;
}
