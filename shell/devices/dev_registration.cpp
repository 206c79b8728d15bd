/*
 * Runs the start-up steps over the whole device list: stream objects for each record, then one
 * registration with the messaging control per device or video-server run.
 */
#include "shell/devices/dev_registration.h"

#include <string>

#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "maker/gimbro/gimbro.h"
#include "shell/device_tree/dev_tree_model.h"

namespace {

void LogRegistration(const DevInfo& dev) {
  WriteLog(6, "CDevTree::Init():Add a device channel, DevName=%s, GimbroId=%ld, ip=%s, port=%d, name=%s, psw=%s",
           dev.DevName, static_cast<long>(dev.GimbroId), dev.IPAddr, dev.PtzPort, dev.LoginName,
           MaskSecret(dev.LoginPsw));
}

}  // namespace

void CreateStreamObjects(std::list<DevInfo>& devices, const DevControls& controls) {
  for (DevInfo& dev : devices) CreateStreamObjects(dev, controls);
}

void RegisterDevices(std::list<DevInfo>& devices, CGimbroCtrl* gimbro, const SyncTimeInfo& sync) {
  // Without the control nothing is registered and every GimbroId stays as it was.
  if (gimbro == nullptr) return;
  std::string lastIp;
  for (DevInfo& dev : devices) {
    if (dev.DevType == kDevTypeDvs) {
      // The channel records of one video server follow each other with the same address.
      if (lastIp == dev.IPAddr) continue;
      dev.GimbroId = RegisterWithGimbro(*gimbro, dev);
      // Only video-server records set this, so a record of another type between two of the same
      // address does not start a new registration; the skipped records keep the GimbroId they
      // held.
      lastIp = dev.IPAddr;
      LogRegistration(dev);
      continue;
    }
    dev.GimbroId = RegisterWithGimbro(*gimbro, dev);
    LogRegistration(dev);
    gimbro->SetTimeSync(dev.GimbroId, sync.enable, sync.diff, sync.interval);
  }
}
