// The settings Vemo keeps in the registry rather than in its XML files: the
// interface language, the autostart entry and the installer number.
// Every reader opens, works and closes its own key; every failure is silent and
// leaves the setting as it was.
#pragma once

#include <string>
#include <vector>

// 0 Simplified Chinese (default), 1 English, 2 Traditional Chinese, 3 Russian, 5 Turkish.
extern int g_nLanguage;
// The installer's "Number" in upper case; when not empty, device passwords are
// stored and sent as their Md5UpperHex digests.
extern char g_szInstallNumber[256];
// A device's password as its records keep it (and the device-messaging
// control is given it): the Md5UpperHex digest of the typed text when
// g_szInstallNumber is not empty, else the text as typed. Every way of adding
// a device (typed on the device page, from the cloud) keeps it by this rule.
std::string StoredDevicePassword(const char* typed);
// 1 when the autostart entry exists and is not empty.
extern int g_bAutoRun;

// Reads "Number" of the installer key, upper-cased, into `out` (256 bytes) only
// when the read succeeds.
void ReadInstallNumber(char* out);
// Sets g_nLanguage from "Language" of the product's uninstall key.
void ReadLanguage();
// A non-empty "Vemo" value of the Run key sets g_bAutoRun and g_bAutoLogin; an
// empty or missing value clears g_bAutoRun; a missing key changes nothing.
void CheckAutoRun();
// The command the desktop's autostart entry runs (native words): the running
// program's own file, and before it, through "env", the folders this run was
// pointed at that a start from the desktop would not find by itself (the
// program folder, the registry file, the drive folders), where they are not
// the defaults.
std::vector<std::string> AutostartCommand();
// Writes "Vemo" = the running program's file into the Run key (created when
// missing) and, beside it, the desktop's autostart entry running
// AutostartCommand. False, with neither left behind, when either could not be
// written.
bool SetAutoRun();
// Deletes the "Vemo" value of the Run key and the desktop's autostart entry.
void DeleteAutoRun();
