// The record folder tree. Under every storage path of a scheme:
//
//   <storage path>\Record\<device folder>\Local\<kind>\<year>\<month>\<day>
//
// with the storage path exactly as the scheme stores it, the device folder
// name (RecDeviceFolderName: DevName, "DevId-DevName" for an NVR channel), the
// kind word of the scheme's start type, and the date as plain decimal numbers
// (2026\3\7). The recorder writes the day's files there; the housekeeping
// thread and the record searches read the same tree, by the rules of
// rec_folder_tree.h.
#pragma once

#include <string>
#include <vector>

#include "platform/files/folder_handle.h"

// "Schedule", "Motion" or "IO" for start types 0, 1, 2; null for any other.
const char* RecordKindWord(int startType);

// "%s\Record\%s\Local\%s" of a storage path, device folder and kind word.
std::string RecordKindFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind);

// The day folder, with its trailing backslash.
std::string RecordDayFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind, int year,
                            int month, int day);

// Creates the folder and every missing parent (separators '\' or '/' outside
// GBK double-byte characters; one trailing separator is ignored). True when the
// folder exists afterwards; a drive ("D:") is never created, only found.
bool CreateRecordFolder(const std::string& path);

// Makes "<storage>\Record" (and its parents) as CreateRecordFolder does, then
// the levels below it one by one, never through a link: the folder, or a
// closed handle when a level cannot be made, is no folder or breaks the
// folder-name rule. *linked is set when a level is a symbolic link.
fileapi::FolderHandle MakeRecTreeFolder(const std::string& storagePath, const std::vector<std::string>& levels,
                                        bool* linked = nullptr);

// The day folder of RecordDayFolder made by MakeRecTreeFolder; false when it
// could not be made, *linked as there.
bool CreateRecordDayFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind, int year,
                           int month, int day, bool* linked = nullptr);
