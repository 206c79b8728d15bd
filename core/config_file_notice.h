// What the user and the log are told of the accounts file when it was there
// and could not be used: which file, what became of it and where the copy of
// its old content lies. The accounts file also says where the log goes, so a
// start that could not use it logs to the default log place.
#pragma once

#include "core/config_xml.h"
#include "platform/win_types.h"

// The text for the login window (the interface language); empty when the file
// was read (or was missing and its default written).
CStringW AccountsFileNotice(const ConfigFileProblem& problem);

// Opens the default log file unless a log file is open, and logs one line that
// says the same as the notice. Nothing for a file that was read.
void LogAccountsFileProblem(const ConfigFileProblem& problem);
