// The registry: keys holding named string and DWORD values, kept in an INI file.
//
// Keys are full paths with their root, as the program writes them:
// "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run".
// Key paths and value names compare without regard to ASCII case, like the
// registry's; the file holds them in lower case. Strings are the program's
// GBK text. Every write goes to the file at once (atomically replaced); all
// calls are thread-safe.
//
// The file: $VEMO_REGISTRY_FILE when set, else vemo/registry.ini in the user's
// configuration folder (paths::ConfigHome: $XDG_CONFIG_HOME, else ~/.config);
// tests set their own with SetFilePath. One
// INI group per key; a key's own entry "(key)" marks that it exists, values are
// written "sz:<text>" or "dword:<decimal>".
//
// The file is read only when it is a regular file of a sane size (the few
// values the program keeps never come near kMaxFileBytes) that holds what the
// program writes (INI lines of UTF-8 text). One that is larger, empty or holds
// anything else (random bytes) is put aside as <file>.bad (or .bad.2 ... when
// that is taken) and the store starts afresh; a folder, a pipe or a
// file that cannot be read is left as it is, and while it is there every read
// finds nothing (the settings keep their defaults) and every write fails.
// What was found is noted once, for the program to log (TakeFileNotes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_api.h"
#include "platform/win_types.h"

namespace regstore {

// The environment variable that names the file.
constexpr const char* kFileVariable = "VEMO_REGISTRY_FILE";

enum class ValueType { None, String, Dword };

std::string FilePath();                           // native path
void SetFilePath(const std::string& nativePath);  // empty: back to the default
// The default file from the value of $VEMO_REGISTRY_FILE (null when unset) and
// the configuration folder.
std::string DefaultPath(const char* registryFile, const std::string& configHome);

bool KeyExists(const std::string& key);
bool CreateKey(const std::string& key);  // true when the key exists afterwards

// Writes create the key when it is missing. A value name holding '/' or '\\'
// (or the reserved "(key)") is refused.
bool WriteString(const std::string& key, const std::string& name, const std::string& text);
bool WriteDword(const std::string& key, const std::string& name, DWORD value);

// Reads leave `out` untouched on failure, also when the value has the other type.
bool ReadString(const std::string& key, const std::string& name, std::string& out);
bool ReadDword(const std::string& key, const std::string& name, DWORD& out);

ValueType QueryValue(const std::string& key, const std::string& name);
bool DeleteValue(const std::string& key, const std::string& name);  // false when missing

constexpr int64_t kMaxFileBytes = int64_t{1} << 20;

// What the store found wrong with its file. A file that stays as it is is
// noted once, until it has been usable again.
struct FileNote {
  enum Kind {
    kUnreadable,   // no file (a folder, a pipe, a device ...) or no right to read it: left as it is
    kSetAside,     // larger than any the program writes: put aside as `copy`, the store starts afresh
    kLeft,         // larger than any the program writes, and it could not be put aside: left as it is
    kDamaged,      // empty, or holding what the program never writes: put aside as `copy`, the store starts afresh
    kDamagedLeft,  // the same, and it could not be put aside: left as it is
  } kind = kUnreadable;
  std::string path;                                      // native
  std::string copy;                                      // native, for kSetAside
  fileapi::EntryKind entry = fileapi::EntryKind::kFile;  // what is there, for kUnreadable (kFile: no right)
  std::string text;  // one line for the log: the path, what it is, what became of it
};
// The notes since the last call.
std::vector<FileNote> TakeFileNotes();

}  // namespace regstore
