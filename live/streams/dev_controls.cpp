#include "live/streams/dev_controls.h"

#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "streva/streva_ctrl.h"

namespace {

constexpr int kVisitByHost = 2;

}  // namespace

void CreateStreamObjects(DevInfo& dev, const DevControls& controls) {
  dev.pGimbroCtrl = controls.gimbro;
  dev.pGimbroEvents = controls.sink;
  dev.pRtspEvent1 = new CRtspEvents(nullptr, controls.streva);
  dev.pRtspEvent2 = new CRtspEvents(nullptr, controls.streva);
  if (controls.streva != nullptr) {
    controls.streva->Advise(dev.pRtspEvent1);
    controls.streva->Advise(dev.pRtspEvent2);
  }
}

LONG RegisterWithGimbro(CGimbroCtrl& gimbro, const DevInfo& dev) {
  if (dev.VisitMod == kVisitByHost)
    return gimbro.AddDeviceByHost(dev.IPAddr, static_cast<WORD>(dev.PtzPort), dev.LoginName, dev.LoginPsw);
  return gimbro.AddDevice(dev.IPAddr, dev.PtzPort, dev.LoginName, dev.LoginPsw);
}
