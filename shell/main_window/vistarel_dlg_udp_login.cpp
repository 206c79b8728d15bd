// The main window and the UDP login at the account's login server: the
// login's end reports and the device notices the server pushes.
#include "core/devices/device_store_hold.h"
#include "core/logs/client_log.h"
#include "core/stores/user_settings.h"
#include "platform/language/string_table.h"
#include "relay/udp/cloud_device_fetch.h"
#include "relay/udp/udp_login.h"
#include "relay/udp/udp_packet.h"
#include "settings/devices/dev_delete.h"
#include "shell/cloud_devices/login_server_devices.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/devices/live_controls.h"
#include "shell/main_window/vistarel_dlg.h"

namespace {

constexpr int kLoginRefusedMessage = 1433;  // "Alarm server failed to connect"

}  // namespace

// A session ended (or its login was refused). The login starts again, except
// after a refusal, once a wait has passed that grows with each failure in a
// row. A report of a login already replaced or stopped is stale: it changes
// nothing.
void CVistarelDlg::OnUdpLoginStatus(int status) {
  if (m_pUdpLogin == nullptr) {
    WriteLog(6, "CVistarelDlg::OnUdpLoginStatus(): status=%d of a stopped UDP login, ignored", status);
    return;
  }
  const bool accepted = m_pUdpLogin->IsLoggedIn();
  delete m_pUdpLogin;  // stops its thread
  m_pUdpLogin = nullptr;
  if (status == CUdpLogin::kStatusRefused) {
    WriteLog(3, "CVistarelDlg::OnUdpLoginStatus(): the login server refused the login of %s", g_szCurUser);
    ShowResMsg(LoadStringW(kLoginRefusedMessage).toStdWString(), 2);
    return;
  }
  if (m_bClosing) return;
  const DWORD delay = m_udpLoginRetry.NextDelay(accepted);
  WriteLog(6, "CVistarelDlg::OnUdpLoginStatus(): status=%d, the UDP login starts again in %lu ms", status,
           static_cast<unsigned long>(delay));
  StartTimer(TIMER_UDP_LOGIN, delay);
}

// A device notice: a 1232-byte copy of the server's datagram, which the
// message owns and frees after this returns.
void CVistarelDlg::OnUdpDeviceList(WPARAM kind, LPARAM block) {
  if (block == 0 || m_bClosing) return;
  LoginServerDevices().OnDeviceNotice(kind, reinterpret_cast<const uint8_t*>(block), udplogin::kNoticeSize);
}

// The cloud service's answer about a notified device (a heap CloudDeviceAnswer
// owned by the message).
void CVistarelDlg::OnCloudDeviceAnswer(WPARAM fetchId, LPARAM answer) {
  if (answer == 0 || m_bClosing || m_pLoginServerDevices == nullptr) return;
  m_pLoginServerDevices->OnCloudAnswer(static_cast<long>(fetchId), *reinterpret_cast<const CloudDeviceAnswer*>(answer));
}

CLoginServerDevices& CVistarelDlg::LoginServerDevices() {
  if (m_pLoginServerDevices == nullptr) {
    m_pLoginServerDevices = new CLoginServerDevices(
        GetSafeHwnd(),
        [] {
          return NoticeDeviceControls{g_pGimbroCtrl, g_pGimbroEvents, g_pStrevaCtrl, g_SyncTime};
        },
        [this] { RefreshDevList(); });
  }
  return *m_pLoginServerDevices;
}

// A device that left the cloud account disappears everywhere: every record of
// its device id, as a delete on the device page removes them. Nothing calls
// this yet: the login server's notices announce added devices and new
// addresses, none announces a removal.
int CVistarelDlg::RemoveCloudDevice(const char* devId) {
  if (devId == nullptr || *devId == '\0') return 0;
  const std::string id = devId;
  // The removal rebuilds the trees, whose items point into the list.
  const DevRemovalHost removal = RemovalHost();
  const int removed =
      DeleteDeviceRecords([&id](const DevInfo& dev) { return id == dev.DevId; }, removal, false, nullptr);
  // A list written in place of one that could not be read: the stores follow it.
  if (TakeDeviceStoreHoldEnd(nullptr)) FollowNewDeviceList(removal.references);
  return removed > 0 ? removed : 0;
}
