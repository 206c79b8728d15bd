// "Config\\UserInfo.xml": the local accounts, saved logins and client settings.
#pragma once

// Reads the file into the account lists and the settings globals. 0 when it was
// parsed; -1 when it has no root, or could not be loaded (its default document
// has then been written, so the caller reads once more). A non-zero "mlog"
// switches file logging on in the folder "D:\\<title>-Log".
int LoadUserInfo();
// The same; `problem` gets what became of a file that was there and could not be used.
struct ConfigFileProblem;
int LoadUserInfoNotingProblem(ConfigFileProblem* problem);

// Opens the client log where the default accounts file puts it
// ("D:\\Vemo-Log\\clientlog.txt") unless a log file is open already: for a
// start whose accounts file, which says where the log goes, could not be read.
void OpenDefaultClientLog();

// Writes the settings and the lists into the existing file; without a loadable
// file it logs and writes nothing. Elements it does not own ("mlog",
// "BufferCount", "BufferTick", unknown ones) stay as they are. A user password
// that is not a 32-character digest is stored as its Md5UpperHex digest.
// False when the file was not written (the lists and settings keep what they
// hold, for the next save).
bool SaveUserInfo();
