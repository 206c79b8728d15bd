// "Config\\Recover.xml": the last screen state of each user.
#pragma once

#include "core/stores/sur_status.h"

struct DevKeyChange;

// Appends the logged-in user's (g_szCurUser) remembered panes to g_lstSurStatus,
// and takes the layouts of the user's grids into g_mapDispMode. A pane of a
// device renamed after the file was written (former_names.h) shows the device
// as it is now, and the file is written so. A missing or unparsable file is
// replaced by the default.
void LoadRecoverInfo();

// Replaces the logged-in user's entries of the existing file by g_lstSurStatus
// and g_mapDispMode; entries of other users stay untouched. Without a
// loadable file it logs and writes nothing.
bool SaveRecoverInfo();  // false when the file was not written

// A device changed its key (a rename on the device page): the remembered
// panes that named one of its records name the record that took its place.
// The number of entries that followed.
int FollowKeyInSurStatus(const DevKeyChange& change);
// A record went (a delete): the remembered panes that showed it are
// forgotten. The number of entries removed.
int ForgetInSurStatus(const char* devId, const char* devName);
// The device list took the place of one that could not be read: the
// remembered panes of devices it does not hold are forgotten, as a read of
// the file forgets them. The number of entries removed.
int ForgetUnlistedInSurStatus();
