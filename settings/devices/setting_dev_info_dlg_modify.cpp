// CSettingDevInfoDlg: the Modify button. A device's records are replaced by
// those the form makes (dev_modify.h); a relay server is renamed; a cloud
// device is asked for again and replaced by the answer once it came.
#include <QComboBox>
#include <algorithm>
#include <memory>

#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "pelk/pelk.h"
#include "platform/language/string_table.h"
#include "relay/login/vss_info.h"
#include "settings/devices/cloud_dev_add.h"
#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_modify.h"
#include "settings/devices/dev_references.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/devices/vss_edit.h"

void CSettingDevInfoDlg::OnBnClickedBtnDevModify() {
  if (IsBusy()) return;  // an add's login or cloud request runs
  if (m_nDevSource == 0) return ModifyCloudDevice();
  const int type = Combo(IDC_DEV_TYPE)->currentIndex();
  if (m_curDev.DevName[0] == '\0' && type != kTypeVss) return ShowMsg(kMsgNoDevSelected);
  if (type != m_curDev.DevType && type != kTypeVss) {
    // The question says too which ports the new type's defaults replace:
    // Cancel, and they may be typed again.
    QString question = LoadStringW(kMsgTypeChangeQuestion);
    if (const QString ports = TypePortsNotice(); !ports.isEmpty()) question += QStringLiteral("\n") + ports;
    if (!m_confirm(question)) return;
  }
  DevForm form;
  if (!ReadDevForm(form)) return;
  for (const std::string* text : {&form.group, &form.name, &form.address, &form.login, &form.password}) {
    if (text->empty()) return ShowFormRefusal(kMsgDevConfigIncomplete, form);
  }
  if (type == kTypeVss) return RenameVss(form);
  if (type == kTypeDecoder && m_pHost != nullptr && m_pHost->UnbindDecoder(m_curDev, FALSE)) {
    return ShowMsg(kMsgDecoderInUse);
  }
  if (const UINT refused = CheckDevModify(form, m_curDev.DevId, g_lstDevInfo)) return ShowFormRefusal(refused, form);
  const DevInfo shown = m_curDev;
  WhenAddressFound(form, [this, form, shown] { ApplyDevModify(form, shown); });
}

void CSettingDevInfoDlg::ApplyDevModify(const DevForm& form, const DevInfo& shown) {
  // The list may have changed while the address was looked up.
  if (const UINT refused = CheckDevModify(form, shown.DevId, g_lstDevInfo)) return ShowMsg(refused);
  const std::string devId = shown.DevId;
  const DevRecordMatch match = [&devId](const DevInfo& dev) { return FixedTextView(dev.DevId) == devId; };
  const std::vector<const DevInfo*> going = RecordsToRemove(match);
  if (going.empty()) return ShowMsg(kMsgDevModifyMissing);
  std::vector<DevInfo> before;
  for (const DevInfo* dev : going) before.push_back(*dev);
  std::vector<DevInfo> records = BuildDevRecords(form);
  KeepNvrChannels(before, records);
  KeepUnshownFields(before, records);
  // "DevInfo.xml" first: until it holds the change, nothing of the device
  // changes (not its panes, streams or registration, nor any other store).
  if (ShowNotChanged(WriteDevChangeFirst(going, before, records))) return;

  // A recorder's channels are shown by channel record: every one that a pane
  // shows is stopped, to wait for the changed recorder.
  const DevRemovalHost removal = RemovalHost();
  if (shown.DevType == kTypeNvr && removal.stopWatch) {
    std::vector<DevInfo> watched;
    for (const DevInfo& dev : g_lstDevInfo) {
      if (FixedTextView(dev.DevId) == devId && dev.bWatched != 0) watched.push_back(dev);
    }
    for (DevInfo& dev : watched) removal.stopWatch(dev, 1);
  }
  RemoveDeviceRecords(match, DevRemoval::kModify, removal);
  AddChangedDeviceRecords(records, AddServices());
  const std::string unsaved = FollowDevChange(before, records, removal);
  RefreshDevList();
  ShowRemoved(unsaved, kMsgDevModified, *removal.stopped);
  Pelk_NotifyUpdateDeviceList();
  // The changed device is the one shown now: Modify may change it again.
  if (!records.empty()) m_curDev = records.front();
}

void CSettingDevInfoDlg::RenameVss(const DevForm& form) {
  switch (::RenameVss(g_lstVssInfo, form.name, form.address, FieldNumber(form.videoPort))) {
    case VssRename::kUnchanged:
    case VssRename::kNotFound: return;
    case VssRename::kNameTaken: return ShowMsg(kMsgDevExists);
    case VssRename::kRenamed:
      RefreshDevList();
      // The new name is kept at once: the next start logs in to the server
      // under the name the tree shows.
      ShowSaved(SaveVssInfo(), kMsgDevModified, "VssInfo.xml");
      return;
  }
}

void CSettingDevInfoDlg::ModifyCloudDevice() {
  CloudDevForm form;
  if (!ReadCloudForm(form)) return;
  bool known = false;
  for (const DevInfo& dev : g_lstDevInfo) {
    known = known || (dev.nPltDev != 0 && FixedTextView(dev.DevDomainName) == form.address);
  }
  if (!known) return;
  std::string devId, host;
  if (!SplitCloudAddress(form.address, &devId, &host)) return GetDlgItem(IDC_ADDRESS)->setFocus();
  // The service is asked first: the old records stay until its answer gives
  // the device again, so a request that fails keeps the device as it was.
  auto answer = std::make_shared<CloudDevInfoAnswer>();
  StartJob([answer, host, devId] { *answer = RequestCloudDevInfo(host, devId); },
           [this, answer, form] {
             if (answer->result != 0 || answer->answer.empty()) {
               WriteLog(3,
                        "CSettingDevInfoDlg::OnBnClickedBtnDevModify(): CloudGetDevInfo failed, result=%d, the "
                        "device stays as it was",
                        answer->result);
               return ShowMsg(kMsgCloudAddFailed);
             }
             const CloudDevices devices = ReadCloudDevices(answer->answer, form);
             if (!devices.parsed) return;
             if (devices.tooMany) return ShowMsg(kMsgCloudTooMany);
             // The old records go; the answer's come, but a device listed
             // under another cloud address is not added again.
             const std::vector<const DevInfo*> going = RecordsToRemove(CloudAddressMatch(form.address), true);
             const std::vector<DevInfo> coming = CloudRecordsToAdd(devices.records, going);
             if (devices.refused || coming.empty()) {
               WriteLog(3,
                        "CSettingDevInfoDlg::OnBnClickedBtnDevModify(): the answer gives no device, the device "
                        "stays as it was");
               return ShowMsg(kMsgCloudAddFailed);
             }
             // "DevInfo.xml" first: until it holds the change, the old
             // records stay, registered and shown as they were.
             if (ShowNotChanged(SaveDevInfoAsChanged(going, coming))) return;
             DeletePlatformDevice(form.address, FALSE);
             const DevAddServices services = AddServices();
             AddCloudDeviceRecords(coming, services);
             FinishDeviceAdd(
                 services, [this](bool saved) { ShowSaved(saved, kMsgDevAdded); }, false);
           });
}
