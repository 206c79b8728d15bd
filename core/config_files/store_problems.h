// The configuration files that were there and could not be used when the
// program read them (damaged, unreadable, of the wrong kind): each store notes
// what became of its file when it reads it; the log gets a line at once, and
// the main window tells the user (config_file_notice.h) as soon as it shows,
// before anything has been recorded from them.
//
// A file that could not be read, or was damaged and could not be put aside,
// was left as it is: nothing the program holds in its place (an empty list)
// may be written over it, so WriteProgramFile refuses such a file until it has
// been read again (IsUnreadStore). A file noted once is noted again only
// when a later read of it finds it otherwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/config_files/config_xml.h"

// Notes what became of a store's file (nothing for kNone) and logs it.
void NoteStoreProblem(const ConfigFileProblem& problem);
// The file was read (or its default written where it was missing): it may be
// written again, and a later problem with it is noted anew.
void NoteStoreRead(const std::string& path);

// The problems noted since the last call, in the order noted.
std::vector<ConfigFileProblem> TakeStoreProblems();

// Whether the file was left as it is because it could not be used (kUnreadable,
// kLeft) and has not been read since: it is not to be written over.
bool IsUnreadStore(const std::string& path);

// Called after each new note, on the thread that noted it (the UI thread: the
// stores read their files there). The main window shows the notes; null: none.
void SetStoreProblemListener(std::function<void()> listener);

// Forgets every note (a test, a start afresh).
void ClearStoreProblems();
