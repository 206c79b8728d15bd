// What the user and the log are told of the accounts file and of the registry
// file when they were there and could not be used: which file, what is there
// instead of a file (a folder, a named pipe, a device ...), what became of it
// and where the copy of its old content lies. The accounts file also says
// where the log goes, so a start that could not use it logs to the default
// log place.
#pragma once

#include <vector>

#include "core/config_files/config_xml.h"
#include "platform/files/registry_store.h"
#include "platform/win_types.h"

// The text for the login window (the interface language); empty when the file
// was read (or was missing and its default written).
CStringW AccountsFileNotice(const ConfigFileProblem& problem);

// Opens the default log file unless a log file is open, and logs one line that
// says the same as the notice. Nothing for a file that was read.
void LogAccountsFileProblem(const ConfigFileProblem& problem);

// The text for the user (the interface language) of what became of the
// stores' files that could not be used (store_problems.h): one paragraph a
// file, saying which file, what it holds, what became of it, where its copy
// lies and what that means for the console; empty when there is none.
CStringW StoreFilesNotice(const std::vector<ConfigFileProblem>& problems);

// The text for the login window (the interface language) of what the registry
// store found wrong with its file at start (regstore::TakeFileNotes); empty
// when nothing. The language and the autostart setting live there: the user
// learns why the console speaks its default language.
CStringW RegistryFileNotice(const std::vector<regstore::FileNote>& notes);
