// "Config\\RecInfo.xml": the record schemes.
#pragma once

#include "core/stores/rec_scheme.h"

struct DevKeyChange;

// Appends the file's schemes to g_lstRecSchemeInfo (the caller empties the list
// first when it reloads). A device named in a scheme is copied from
// g_lstDevInfo: by DevName and, when the element carries one, DevId; by name
// alone it never binds to an NVR's own record. A key a device had before it
// was renamed (former_names.h) names it too, and the file is written again
// naming it as it is now. Unknown devices are dropped, and forgotten in the
// file too; while the device list is unread (device_store_hold.h) a scheme
// keeps them as the file names them.
// A missing or unparsable file is replaced by the default (no schemes).
void LoadRecInfo();

// Rewrites all schemes of the existing file; without a loadable file it logs
// and writes nothing. False when the file was not written.
bool SaveRecInfo();

// Deletes every scheme of g_lstRecSchemeInfo and empties the list, under
// g_csAppData, so no one meets a deleted scheme or a null entry afterwards.
void FreeRecSchemeList();

// A device changed its key (a rename on the device page): every scheme entry
// that named one of its records names the record that took its place, as a
// copy of it from g_lstDevInfo when it is there (its stream objects are the
// new record's), else with the new key and no stream objects (an NVR channel
// that the NVR reports again). Under g_csAppData; the recording thread finds
// the new record at its next pass. The number of entries that followed.
int FollowKeyInRecSchemes(const DevKeyChange& change);

// A record went (a delete): the schemes' entries of it go with it. The
// number of entries removed.
int ForgetInRecSchemes(const char* devId, const char* devName);

// The device list took the place of one that could not be read: the entries
// of devices it does not hold go, as a read of the file forgets them. The
// number of entries removed.
int ForgetUnlistedInRecSchemes();
