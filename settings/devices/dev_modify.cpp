/*
 * Carries out a device change in steps whose order matters: the form is checked, the new records
 * are completed from the old ones, "DevInfo.xml" is written with the old keys before anything else
 * changes, and only after the records are swapped in g_lstDevInfo are the stores that named them
 * followed or told to forget.
 */
#include "settings/devices/dev_modify.h"

#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_form.h"

#include <algorithm>
#include <cstring>

#include <ctime>

#include "core/config_files/config_xml.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

UINT CheckDevModify(const DevForm& form, const char* changedDevId, const std::list<DevInfo>& devices) {
  // The add's "incomplete" refusal is reported with the change's own message; any other refusal
  // passes as it is, and only a form that passes is checked for a duplicate name.
  if (const UINT refused = CheckDevForm(form)) return refused == kMsgDevIncomplete ? kMsgDevConfigIncomplete : refused;
  return CheckDevDuplicate(form, devices, changedDevId, false);
}

void KeepNvrChannels(const std::vector<DevInfo>& before, std::vector<DevInfo>& records) {
  // Only a change that yields a single NVR-type record keeps channels; a video server's several
  // records or any other type keep none.
  if (records.size() != 1 || records.front().DevType != kDevFormNvr) return;
  // The NVR's own old record is the NVR-type record that is no channel record; without one there
  // is no channel count to carry over.
  const auto own = std::find_if(before.begin(), before.end(), [](const DevInfo& dev) {
    return dev.DevType == kDevFormNvr && !IsNvrChannelRecord(dev);
  });
  if (own == before.end()) return;
  records.front().NVRChannels = own->NVRChannels;
  // Each channel record starts as a copy of the NVR's own record, taken by
  // value: the vector grows below, so no reference into it may be kept.
  const DevInfo nvr = records.front();
  for (const DevInfo& channel : before) {
    if (!IsNvrChannelRecord(channel)) continue;
    DevInfo copy = nvr;
    copy.CurNVRChannel = channel.CurNVRChannel;
    CopyFixedText(copy.DevName, channel.DevName);
    records.push_back(copy);
  }
}

void AddChangedDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services) {
  for (const DevInfo& record : records) {
    ChannelSteps steps;
    steps.timeSync = record.DevType != kDevFormDvs;
    steps.defaultScheme = false;
    steps.caller = "CSettingDevInfoDlg::OnBnClickedBtnDevModify()";
    AddDeviceChannel(record, steps, services);
  }
}

void KeepUnshownFields(const std::vector<DevInfo>& before, std::vector<DevInfo>& records) {
  // partners[i] is the index in records of the new record that replaces before[i], negative when
  // none does; such an old record passes nothing on.
  const std::vector<int> partners = PairChangedRecords(before, records);
  for (size_t i = 0; i < before.size(); ++i) {
    if (partners[i] < 0) continue;
    const DevInfo& old = before[i];
    DevInfo& record = records[static_cast<size_t>(partners[i])];
    std::memcpy(record.AlarmLink, old.AlarmLink, sizeof record.AlarmLink);
    // Only Resolution from byte 20 on comes from the old record; its first 20 bytes stay as the
    // form built them.
    std::memcpy(record.Resolution + 20, old.Resolution + 20, sizeof record.Resolution - 20);
    if (record.DevSN[0] == '\0') CopyFixedText(record.DevSN, old.DevSN);
    CopyFixedText(record.MACAddr, old.MACAddr);
    CopyFixedText(record.NetMask, old.NetMask);
    CopyFixedText(record.GateWay, old.GateWay);
    CopyFixedText(record.DNS1, old.DNS1);
    CopyFixedText(record.DNS2, old.DNS2);
    CopyFixedText(record.Status, old.Status);
    record.EnableDHCP = old.EnableDHCP;
    record.Auth = old.Auth;
    record.WebPort = old.WebPort;
    record.bNvrFlag = old.bNvrFlag;
    // The protocol text is kept only when the form left it empty and the access mode did not
    // change; a new access mode keeps the empty text.
    if (record.ProtocolType[0] == '\0' && record.VisitMod == old.VisitMod)
      CopyFixedText(record.ProtocolType, old.ProtocolType);
  }
}

DevListSave WriteDevChangeFirst(const std::vector<const DevInfo*>& going, const std::vector<DevInfo>& before,
                                const std::vector<DevInfo>& after) {
  const DevKeyChange change = MakeDevKeyChange(before, after);
  const int64_t when = static_cast<int64_t>(std::time(nullptr));
  // The key change is made before the save, and the save is handed a callback that notes it with
  // one timestamp taken here.
  return SaveDevInfoAsChanged(going, after, [&] { NoteKeyChange(change, when); });
}

std::string FollowDevChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after,
                            const DevRemovalHost& host) {
  const DevKeyChange change = MakeDevKeyChange(before, after);
  // The records that went leave the stores; the others are followed there.
  const std::vector<int> partners = PairChangedRecords(before, after);
  std::vector<DevInfo> gone;
  std::vector<DevRecordChange> changes;
  for (size_t i = 0; i < before.size(); ++i) {
    if (partners[i] < 0) {
      gone.push_back(before[i]);
      continue;
    }
    const DevInfo& partner = after[static_cast<size_t>(partners[i])];
    // The replacing record is looked up in g_lstDevInfo by name and DevId, so the change names the
    // list's own record rather than the copy in after.
    changes.push_back(DevRecordChange{before[i], FindDevInfo(partner.DevName, partner.DevId)});
  }
  // Both passes run even when the first fails; a forget failure is reported in preference to a
  // follow failure.
  std::string failed = ForgetDevice(host.references, gone);
  const std::string followed = FollowDeviceKey(host.references, change, changes);
  if (failed.empty()) failed = followed;
  return failed;
}
