/*
 * Gives a device record the shared messaging control, its sink and two new stream objects, and
 * registers a device with the messaging control.
 */
#include "live/streams/dev_controls.h"

#include "live/streams/rtsp_events.h"
#include "live/streams/stream_objects.h"
#include "maker/gimbro/gimbro.h"
#include "streva/streva_ctrl.h"

namespace {

constexpr int kVisitByHost = 2;

}  // namespace

void CreateStreamObjects(DevInfo& dev, const DevControls& controls) {
  dev.pGimbroCtrl = controls.gimbro;
  dev.pGimbroEvents = controls.sink;
  dev.pRtspEvent1 = MakeStreamObject(controls.streva);
  dev.pRtspEvent2 = MakeStreamObject(controls.streva);
}

LONG RegisterWithGimbro(CGimbroCtrl& gimbro, const DevInfo& dev) {
  // Visit mode 2 registers by host, with the port narrowed to 16 bits; every other mode by
  // address.
  if (dev.VisitMod == kVisitByHost)
    return gimbro.AddDeviceByHost(dev.IPAddr, static_cast<WORD>(dev.PtzPort), dev.LoginName, dev.LoginPsw);
  return gimbro.AddDevice(dev.IPAddr, dev.PtzPort, dev.LoginName, dev.LoginPsw);
}
