// What the device page asks of the main window: the device trees rebuilt
// after a change, the application's shared controls that a new device record
// gets (CDevTree::Init makes them), and what the other windows do when a
// device is removed or changed. The main window implements it; a page without
// a host changes the lists and files only.
#pragma once

#include "live/streams/dev_controls.h"
#include "settings/devices/dev_delete.h"

struct RelayDevice;

class CDevicePageHost {
 public:
  virtual ~CDevicePageHost() = default;

  // Rebuilds the device trees of every device list panel from the lists.
  virtual void RefreshDevList() = 0;
  // The messaging control with its sink and the pull control; none while the
  // device tree has not made them (its start-up then takes the new records).
  virtual DevControls GetDevControls() = 0;

  // The clean-ups of a removed record in the other windows (panes, maintenance,
  // e-map, record states told); by default none.
  virtual DevRemovalHost RemovalHost() { return {}; }
  // The TV wall: whether a decoder is bound to a monitor (with `reset`, the
  // monitor lets it go), and a camera that no monitor may show any more.
  virtual BOOL UnbindDecoder(const DevInfo& decoder, BOOL reset) {
    (void)decoder;
    (void)reset;
    return FALSE;
  }
  virtual void UnbindDevice(const char* devId) { (void)devId; }
  // The panes of the main grid that show a device of a relay server forget it.
  virtual void ResetRelayPanes(const RelayDevice& device) { (void)device; }
};
