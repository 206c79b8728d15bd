// Saves that could not write (a full disk, a folder that cannot be written):
// the texts that say so, and the files the exit is to name.
//
// A store's save reports whether it wrote; the caller that would show a
// success shows SaveFailedText instead, and the change stays in memory, to be
// written with the next save. A window whose last save failed notes its file
// here when it goes (the map, the TV wall), so the exit can name every file
// whose changes are lost.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

// A file's name for a person: below the program folder when it lies there
// (as "Config/DevInfo.xml"), with '/'.
CStringW ShownFileName(const std::string& path);

// "Not saved: the file <name> cannot be written ..." (<name> below the program
// folder, as "Config/DevInfo.xml"). For a file not written because it could
// not be read at the start (store_problems.h), or because it names devices of
// a device list that could not be read (device_store_hold.h), the text says
// that instead.
CStringW SaveFailedText(const std::string& path);
// A change of the devices that was not made because the device list `path`
// ("DevInfo.xml", written first by every change) could not be written: "Not
// changed: ..." (or could not be read at the start, and is not written over).
CStringW DeviceChangeNotSavedText(const std::string& path);

// The question asked before a change of the devices writes the first device
// list while the files that name devices are held (device_store_hold.h): it
// names the list that could not be read and its copy, says what the other
// stores will forget and how to have everything back. Empty when there is
// nothing to ask (nothing held, or a list that cannot be written anyway).
CStringW DeviceListReplaceQuestion();
// What the change that wrote a device list in place of the unread one kept
// aside (device_store_hold.h): a line that says so, then one a file, "<file>
// as <copy>" (below the program folder). Empty when no copy was made.
CStringW HeldStoreCopiesText(const std::vector<std::string>& copies);
// Whether the device list could not be read at the start and is not written
// over (store_problems.h): no change of the devices can be saved.
bool IsDeviceListUnread();

// "These files could not be saved at the exit:" and their names, one a line.
CStringW ExitNotSavedText(const std::vector<std::string>& paths);

// The files noted as not written (each once, in the order noted).
void NoteUnsavedFile(const std::string& path);
void NoteSavedFile(const std::string& path);
std::vector<std::string> UnsavedFiles();
