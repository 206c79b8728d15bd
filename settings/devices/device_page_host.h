// What the device page asks of the main window: the device trees rebuilt
// after a change, and the application's shared controls that a new device
// record gets (CDevTree::Init makes them). The main window implements it; a
// page without a host changes the lists and files only.
#pragma once

#include "live/streams/dev_controls.h"

class CDevicePageHost {
 public:
  virtual ~CDevicePageHost() = default;

  // Rebuilds the device trees of every device list panel from the lists.
  virtual void RefreshDevList() = 0;
  // The messaging control with its sink and the pull control; none while the
  // device tree has not made them (its start-up then takes the new records).
  virtual DevControls GetDevControls() = 0;
};
