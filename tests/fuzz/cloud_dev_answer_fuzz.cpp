// Feeds arbitrary text to the device page's reader of the cloud service's
// device answer, as a broken or hostile service sends it: the devices it adds
// (without controls, so nothing is registered) are at most kMaxCloudDevices,
// each a platform device with an address, and the reader never goes deeper
// than the text's nesting allows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/stores/dev_info_store.h"
#include "settings/devices/cloud_dev_add.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (2u << 20)) return 0;  // the answer buffer's size
  const std::string answer(reinterpret_cast<const char*>(data), size);
  CloudDevForm form;
  form.address = "1001.cloud.example";
  form.login = "viewer";
  form.password = "pw";
  form.group = "Default";
  g_lstDevInfo.clear();
  const CloudAddPlan plan = PlanCloudAdd(answer, form);
  AddCloudDeviceRecords(plan.records, DevAddServices{});
  const size_t added = plan.records.size();
  if (added > static_cast<size_t>(kMaxCloudDevices) || added != g_lstDevInfo.size()) __builtin_trap();
  if (plan.tooMany && added != 0) __builtin_trap();
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.nPltDev != 1 || dev.IPAddr[0] == '\0' || dev.GimbroId != 0) __builtin_trap();
  }
  g_lstDevInfo.clear();
  return 0;
}
