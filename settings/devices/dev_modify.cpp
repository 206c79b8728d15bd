#include "settings/devices/dev_modify.h"

#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_form.h"

#include <cstring>

#include "core/fixed_text.h"

UINT CheckDevModify(const DevForm& form, const char* changedDevId, const std::list<DevInfo>& devices) {
  if (const UINT refused = CheckDevForm(form)) return refused == kMsgDevIncomplete ? kMsgDevConfigIncomplete : refused;
  return CheckDevDuplicate(form, devices, changedDevId);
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
  for (size_t i = 0; i < before.size() && i < records.size(); ++i) {
    const DevInfo& old = before[i];
    DevInfo& record = records[i];
    if (old.CurNVRChannel != record.CurNVRChannel) continue;
    std::memcpy(record.AlarmLink, old.AlarmLink, sizeof record.AlarmLink);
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
    if (record.ProtocolType[0] == '\0' && record.VisitMod == old.VisitMod) CopyFixedText(record.ProtocolType, old.ProtocolType);
  }
}
