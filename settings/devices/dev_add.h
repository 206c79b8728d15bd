// The common steps of adding devices to the device list, shared by every way
// a device is added from the device page (typed in the form, found in the
// cloud, and a batch of found cameras): each record gets the application's
// controls and its stream objects, is registered with the device-messaging
// control (and given the clock synchronisation), is appended to g_lstDevInfo
// under g_csAppData (the recording thread walks the list under it) and joins
// the default record scheme; once per add the file is saved, the default
// scheme made sure of, the device trees rebuilt and the relay peers told.
//
// A record added here is online and plays as soon as the messaging control
// has logged in to it, exactly as the records registered at start-up. Log
// lines name the channel and mask the password. UI thread only.
#pragma once

#include <functional>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/stores/user_settings.h"
#include "live/streams/dev_controls.h"

// What the steps need of the rest of the program; an empty hook is skipped.
struct DevAddServices {
  // The application's controls; none before the device tree made them (its
  // start-up work then gives the new records their objects and registration).
  DevControls controls;
  SyncTimeInfo sync{};
  // A new channel joins the default record scheme (the record page's add).
  std::function<void(const DevInfo&)> joinDefaultScheme;
  // The record page makes sure the default scheme exists.
  std::function<void()> createDefaultScheme;
  // The device trees of every device list panel are rebuilt.
  std::function<void()> refreshDevList;
};

// What one channel record is given besides its registration.
struct ChannelSteps {
  bool streamObjects = true;  // two stream objects (not for decoders)
  bool timeSync = false;      // cameras and recorders: the clock synchronisation
  bool defaultScheme = true;  // joins the default record scheme (not decoders)
  // Who adds, for the log line ("CSettingDevInfoDlg::OnBnClickedBtnDevAdd()").
  const char* caller = "CSettingDevInfoDlg::OnBnClickedBtnDevAdd()";
};

// The common channel steps for one record; returns its GimbroId.
LONG AddDeviceChannel(DevInfo record, const ChannelSteps& steps, const DevAddServices& services);

// Adds the records of one device (BuildDevRecords) by the rules of its type:
// a video server's channels without clock synchronisation, a decoder without
// stream objects, record scheme or clock synchronisation (registered by
// address, also in NAT mode), cameras and recorders with both.
// `caller` names who adds in the log lines.
void AddDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services,
                      const char* caller = "CSettingDevInfoDlg::OnBnClickedBtnDevAdd()");

// The closing steps, once per add: "DevInfo.xml" saved, the default scheme
// made sure of, the trees rebuilt, `showAdded` (the message: the success when
// the file was written, else the save failure) and, when `notifyRelay`, the
// relay peers told that the device list changed.
void FinishDeviceAdd(const DevAddServices& services, const std::function<void(bool saved)>& showAdded,
                     bool notifyRelay);
