// CSettingDevInfoDlg: the Remove button. A device goes with all its channel
// records and everything that depends on them (dev_delete.h), a relay server
// with its login and the panes that show its devices (vss_edit.h), a cloud
// device by its cloud address.
#include <QComboBox>

#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "relay/login/vss_info.h"
#include "settings/devices/dev_delete.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/devices/vss_edit.h"

void CSettingDevInfoDlg::OnBnClickedBtnDevDel() {
  if (IsBusy()) return;  // an add's login or cloud request runs
  if (m_nDevSource == 0) {
    std::string address;
    if (!ReadGbk(IDC_ADDRESS, address)) return;
    if (address.empty()) return ShowMsg(kMsgDevConfigIncomplete);
    DeletePlatformDevice(address, TRUE);
    return;
  }
  std::string name;
  if (!ReadGbk(IDC_DEV_NAME, name)) return;
  const int type = Combo(IDC_DEV_TYPE)->currentIndex();
  if (type == kTypeDecoder && m_pHost != nullptr && m_pHost->UnbindDecoder(m_curDev, FALSE)) {
    return ShowMsg(kMsgDecoderInUse);
  }
  if (type == kTypeVss) return DeleteVss(name);
  const DevRecordMatch match = [&name](const DevInfo& dev) { return FixedTextView(dev.DevId) == name; };
  const DevRemovalHost removal = RemovalHost();
  std::string unsaved;
  const int removed = DeleteDeviceRecords(match, removal, false, &unsaved);
  if (removed == 0) return ShowMsg(kMsgDevRemoveMissing);
  if (removed == kDeleteCancelled) return;
  if (removed < 0) return ShowNothingChanged();
  RefreshDevList();
  ShowRemoved(unsaved, kMsgDevRemoved, *removal.stopped);
}

int CSettingDevInfoDlg::DeletePlatformDevice(const std::string& domain, BOOL showResult) {
  // Every device of the cloud address goes, whatever its type. Without a
  // result to show, the P2P modify adds the device again at once: the stores
  // that name it keep it for the records that come back under the same keys.
  DevRemovalHost removal = RemovalHost();
  const DevRecordMatch match = CloudAddressMatch(domain);
  if (!showResult) {
    removal.references.clear();
    return RemoveDeviceRecords(match, DevRemoval::kDelete, removal, true);
  }
  std::string unsaved;
  const int removed = DeleteDeviceRecords(match, removal, true, &unsaved);
  if (removed == 0) {
    ShowMsg(kMsgDevRemoveMissing);
  } else if (removed < 0) {
    if (removed != kDeleteCancelled) ShowNothingChanged();
    return 0;
  } else {
    RefreshDevList();
    ShowRemoved(unsaved, kMsgDevRemoved, *removal.stopped);
  }
  return removed;
}

void CSettingDevInfoDlg::DeleteVss(const std::string& name) {
  std::string address, port;
  if (!ReadGbk(IDC_ADDRESS, address) || !ReadGbk(IDC_VIDEO_PORT, port)) return;
  const Vemo2Node* server = FindVss(g_lstVssInfo, name, address, FieldNumber(port));
  if (server == nullptr) return;  // the form names no server: nothing to say
  RemoveVss(server, [this](const RelayDevice& device) {
    if (m_pHost != nullptr) m_pHost->ResetRelayPanes(device);
  });
  RefreshDevList();
  ShowSaved(SaveVssInfo(), kMsgDevRemoved, "VssInfo.xml");
}
