#include "settings/devices/dev_modify.h"

#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_form.h"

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
