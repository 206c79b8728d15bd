/*
 * Handles the login server's device notices on the UI thread. A notice is parsed from its block:
 * the "device added" code starts a CCloudDeviceFetch thread, and the "new addresses" code rewrites
 * the matching device records in place. Fetches are kept in m_mapFetch under increasing ids;
 * OnCloudAnswer drops the entry, parses the answer and appends a new DevInfo to g_lstDevInfo under
 * g_csAppData unless its serial number is listed already. The controls a record gets are read from
 * the m_controls callback at the moment of use, and m_refreshDevList runs only after a change that
 * reached the device list.
 */
#include "shell/cloud_devices/login_server_devices.h"

#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "core/devices/cloud_device.h"
#include "core/devices/former_names.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "maker/gimbro/gimbro.h"
#include "relay/udp/cloud_device_fetch.h"
#include "relay/udp/udp_device_notice.h"
#include "shell/devices/dev_registration.h"

namespace {

constexpr WPARAM kNoticeKind = 2;

void LogAddedChannel(const DevInfo& dev) {
  WriteLog(6,
           "CSettingDevInfoDlg::OnBnClickedBtnIpcAdd():Add a device channel, DevName=%s, GimbroId=%ld, ip=%s, "
           "port=%d, name=%s, psw=%s",
           dev.DevName, static_cast<long>(dev.GimbroId), dev.IPAddr, dev.PtzPort, dev.LoginName,
           MaskSecret(dev.LoginPsw));
}

// Registration with the messaging control when the device has a login, and
// the clock synchronisation that goes with it.
void Register(DevInfo& dev, const NoticeDeviceControls& controls) {
  // Without a messaging control, a login name or a password there is no registration, and GimbroId
  // stays as it was (0 after UpdateAddresses has reset it).
  if (controls.gimbro == nullptr || dev.LoginName[0] == '\0' || dev.LoginPsw[0] == '\0') return;
  dev.GimbroId = RegisterWithGimbro(*controls.gimbro, dev);
  // The clock synchronisation is set on the id the registration just returned.
  controls.gimbro->SetTimeSync(dev.GimbroId, controls.sync.enable, controls.sync.diff, controls.sync.interval);
}

}  // namespace

CLoginServerDevices::CLoginServerDevices(HWND notifyWnd, std::function<NoticeDeviceControls()> controls,
                                         std::function<void()> refreshDevList)
    : m_hNotifyWnd(notifyWnd), m_controls(std::move(controls)), m_refreshDevList(std::move(refreshDevList)) {}

CLoginServerDevices::~CLoginServerDevices() = default;  // each fetch waits for its thread

void CLoginServerDevices::OnDeviceNotice(WPARAM kind, const uint8_t* block, size_t length) {
  if (kind != kNoticeKind) return;
  // An empty result means the block was too short; codes other than the two handled below are only
  // logged.
  const auto notice = udplogin::ReadDeviceNotice(block, length);
  if (!notice) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): a notice of %d bytes is too short, ignored",
             static_cast<int>(length));
    return;
  }
  switch (notice->code) {
    case udplogin::kNoticeDeviceAdded: FetchDevice(notice->deviceId); break;
    case udplogin::kNoticeNewAddresses: UpdateAddresses(notice->deviceId, notice->text); break;
    default:
      WriteLog(6, "CVistarelDlg::OnUdpDeviceList(): notice code %u of device %s, nothing to do", notice->code,
               notice->deviceId.c_str());
      break;
  }
}

void CLoginServerDevices::FetchDevice(const std::string& deviceId) {
  // A linear scan is enough, since the map never holds more than kMaxFetches entries; a repeated
  // notice for a device still being fetched starts no second thread.
  for (const auto& [id, fetch] : m_mapFetch) {
    if (fetch.deviceId == deviceId) {
      WriteLog(6, "CVistarelDlg::OnUdpDeviceList(): device %s is being asked for already", deviceId.c_str());
      return;
    }
  }
  // The duplicate test comes first, so a repeated device is logged as a duplicate even when the
  // map is full.
  if (m_mapFetch.size() >= kMaxFetches) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): %d devices are being asked for, device %s is dropped",
             static_cast<int>(m_mapFetch.size()), deviceId.c_str());
    return;
  }
  // The id travels with the fetch and comes back as `fetchId` in OnCloudAnswer; a fetch that fails
  // to start still uses up an id.
  const long id = m_nNextFetchId++;
  auto fetch = std::make_unique<CCloudDeviceFetch>(g_szLoginSvrIp, CloudDevicePort(), g_szCurUser, g_szCurPassword,
                                                   deviceId, m_hNotifyWnd, id);
  // On failure the unique_ptr destroys the fetch when the method returns and nothing is recorded,
  // so a later notice can try again.
  if (!fetch->Start()) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): the fetch of device %s cannot start", deviceId.c_str());
    return;
  }
  WriteLog(6, "CVistarelDlg::OnUdpDeviceList(): device %s was added to the account, asking %s for it", deviceId.c_str(),
           g_szLoginSvrIp);
  m_mapFetch[id] = Fetch{deviceId, std::move(fetch)};
}

void CLoginServerDevices::OnCloudAnswer(long fetchId, const CloudDeviceAnswer& answer) {
  // A `fetchId` that is not in the map erases nothing, and the answer is still processed.
  m_mapFetch.erase(fetchId);  // its thread has posted its answer last: this waits only for its end
  if (answer.result != 0) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): CloudLoginEx failed for device %s, result=%d",
             answer.deviceId.c_str(), answer.result);
    return;
  }
  DevInfo device;
  std::string why;
  if (!udplogin::ReadNoticeDeviceAnswer(answer.answer.c_str(), &device, &why)) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): device %s not added: %s", answer.deviceId.c_str(), why.c_str());
    return;
  }
  // Duplicates are found by serial number, not by device id, and a duplicate causes no refresh.
  if (IsDevSNExist(device.DevSN)) {
    WriteLog(6, "CVistarelDlg::OnUdpDeviceList(): device %s (serial number %s) is listed already",
             answer.deviceId.c_str(), device.DevSN);
    return;
  }
  AddDevice(std::move(device));
  if (m_refreshDevList) m_refreshDevList();
}

// The record is completed first (access settings, group, stream objects, registration id and the
// key note with the current time), and g_csAppData is held only for the final push into
// g_lstDevInfo.
void CLoginServerDevices::AddDevice(DevInfo device) {
  SetCloudDeviceAccess(&device);
  CopyFixedText(device.GroupName, "Default");
  // With no callback every control is null and the sync settings are zero, so Register does
  // nothing.
  const NoticeDeviceControls controls = m_controls ? m_controls() : NoticeDeviceControls{};
  CreateStreamObjects(device, DevControls{controls.gimbro, controls.sink, controls.streva});
  Register(device, controls);
  LogAddedChannel(device);
  NoteKeyTaken(FixedTextView(device.DevId), FixedTextView(device.DevName), std::time(nullptr));
  CsLock lock(&g_csAppData);
  g_lstDevInfo.push_back(std::move(device));
}

void CLoginServerDevices::UpdateAddresses(const std::string& deviceId, const std::string& text) {
  std::string why;
  const auto addresses = udplogin::ReadNewAddresses(text, &why);
  if (!addresses) {
    WriteLog(3, "CVistarelDlg::OnUdpDeviceList(): new addresses of device %s refused: %s", deviceId.c_str(),
             why.c_str());
    return;
  }
  const NoticeDeviceControls controls = m_controls ? m_controls() : NoticeDeviceControls{};
  // Several records of one device can share a GimbroId; the set makes RemoveDevice run once per
  // id. For example, two channel records with id 7 remove id 7 once, and then each registers again
  // at the new address.
  std::set<int> unregistered;
  int updated = 0;
  {
    // The lock covers the whole loop, including the registrations and the log lines.
    CsLock lock(&g_csAppData);
    for (DevInfo& dev : g_lstDevInfo) {
      if (deviceId != dev.DevId) continue;
      if (dev.GimbroId > 0 && controls.gimbro != nullptr && unregistered.insert(dev.GimbroId).second) {
        controls.gimbro->RemoveDevice(dev.GimbroId);
      }
      // The id is reset even when there was nothing to unregister, so only Register's new id, or
      // 0, remains.
      dev.GimbroId = 0;
      CopyFixedText(dev.IPAddr, addresses->ip.c_str());
      dev.PtzPort = addresses->ptzPort;
      dev.VideoPort = addresses->videoPort;
      Register(dev, controls);
      LogAddedChannel(dev);
      ++updated;
    }
  }
  // When no record matched, the device trees are not rebuilt.
  if (updated == 0) {
    WriteLog(6, "CVistarelDlg::OnUdpDeviceList(): new addresses of device %s, which is not listed", deviceId.c_str());
    return;
  }
  if (m_refreshDevList) m_refreshDevList();
}
