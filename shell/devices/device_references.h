// The one table of every store and list that names a device record
// (dev_references.h). A device changed on the device page (a new name is a
// new DevId) is followed in each; a deleted record is forgotten where the
// removal's clean-up (dev_delete.h) does not already take it out.
//
// What names a device, and how it is kept:
//   record schemes ("RecInfo.xml")       followed and saved; a deleted record leaves its schemes
//   the live panes, "Recover.xml"         the panes wait for the new record; the remembered panes follow;
//                                        a deleted record's panes stop and are no longer remembered; a
//                                        list saved in place of an unread one shows the panes it names
//   alarm linkage window, map pop-up      closed by the change (host.stopWatch), opened again by the user
//   grid and decoder patrols ("PatrolInfo.xml")  followed by the patrol page, saved; the point of a
//                                        deleted record (or of one gone in a change) goes at once, from
//                                        the plans and the running patrols: a later device of its name
//                                        takes no place of it
//   broadcast list ("BroadcastInfo.xml") followed in the page and the file; a deleted record (or one
//                                        gone in a change) leaves it
//   TV wall ("TVWall.xml") and the decoders' play lists  the monitors follow, the decoder is sent the list anew;
//                                        a delete unbinds first (host.unbindDevice)
//   e-map points ("MapData\\MapDevInfo.dll")  the point follows; a record that goes takes it off
//   alarm linkage settings               stored in the record itself (DevInfo.xml): the Modify carries them
//                                        to the new record (KeepUnshownFields)
//   the relay's served list              built from the device list: the peers are told the list changed
//                                        (Pelk_NotifyUpdateDeviceList after the Modify)
//   "RemoteDevInfo.xml"                  names the devices of other peers' relay servers, never a record here
//   user rights ("UserInfo.xml")         rights are given per role, for every device: no device is named
// History keeps the old name: the alarm logs and the record files already written.
//
// A store held by a window is followed through that window, so that what it
// shows and what it saves agree. The windows are asked for when a row runs;
// without its window (null) a store's file follows by itself: read again, it
// finds each renamed device under the name it has now (the former keys are
// noted before the rows run: former_names.h), forgets what is no longer there
// and is written so. "DevInfo.xml" is written before any of them: a store
// that a crash left naming a device no longer there forgets it when read.
// A device list saved in place of one that could not be read
// (device_store_hold.h) is followed by every store the same way: what names
// a device the list does not hold is forgotten, as a read forgets it.
#pragma once

#include <functional>
#include <vector>

#include "settings/devices/dev_references.h"

class CConfigPatrol;
class CDlgBroadcast;
class CMapDlg;
class CTVWallManager;
class CVideoManagerDlg;

struct DeviceReferenceWindows {
  std::function<std::vector<CVideoManagerDlg*>()> liveGrids;
  std::function<CConfigPatrol*()> patrolPage;
  std::function<CDlgBroadcast*()> broadcastPage;
  std::function<CTVWallManager*()> tvWall;
  std::function<CMapDlg*()> map;
};

DevReferences DeviceReferenceTable(const DeviceReferenceWindows& windows);
