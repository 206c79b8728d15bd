/*
 * Turns the program's GBK Windows-form paths into native UTF-8 paths and finds the folders it
 * uses: the program folder, the drive root and the configuration home. Each folder is an override
 * guarded by one shared mutex, or else is worked out from the environment or /proc/self/exe. All
 * separator searches in ANSI text go through one scanner that steps over double-byte characters,
 * so BaseName, ChildPath and the separator tests always agree.
 */
#include "platform/files/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/text/codepage.h"

namespace paths {
namespace {

// Guards all three overrides; the setters and Overridden both take it.
std::mutex g_folderMutex;
// Empty means no override; once set, it ends with '/'.
std::string g_folderOverride;
// Empty means no override; once set, it has no trailing slash (the same holds for the next one).
std::string g_driveRootOverride;
std::string g_configHomeOverride;

std::string WithTrailingSlash(std::string folder) {
  // An empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

const char* Set(const EnvLookup& env, const char* name) {
  const char* value = env(name);
  // An empty value counts as unset, so HOME="" falls back to "/tmp".
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string Home(const EnvLookup& env) {
  const char* home = Set(env, "HOME");
  return home != nullptr ? home : "/tmp";
}

// The override when one is set, else `fallback()`.
template <class Fn>
std::string Overridden(const std::string& override, Fn fallback) {
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    // Only the read of the override is locked; the fallback runs after the lock is released.
    if (!override.empty()) return override;
  }
  return fallback();
}

// Calls fn(position) for each '\\' or '/' of a GBK text that is a character of
// its own: a byte from 0x81 up leads a double-byte character, and the byte
// after it (which can be 0x5C) belongs to it.
template <class Fn>
void ForEachSeparator(std::string_view text, Fn fn) {
  for (size_t i = 0; i < text.size(); ++i) {
    // For the bytes B0 5C, i skips from B0 to 5C and the loop's own ++i moves past it, so that 5C
    // is never reported. A lead byte in the last position just ends the loop.
    if (static_cast<unsigned char>(text[i]) >= 0x81) {
      ++i;
    } else if (text[i] == '\\' || text[i] == '/') {
      fn(i);
    }
  }
}

}  // namespace

std::string ProgramFile() {
  std::vector<char> buffer(4096);
  // readlink writes no terminator, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // An empty result makes ProgramFolder give "./".
  if (n <= 0) return std::string();
  return FromNativePath(std::string(buffer.data(), static_cast<size_t>(n)));
}

std::string ProgramFolder() {
  return Overridden(g_folderOverride, [] {
    std::string file = ProgramFile();
    size_t slash = file.find_last_of('/');
    // "/opt/vemo/bin/app" gives "/opt/vemo/bin/".
    return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
  });
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folderOverride = folder.empty() ? std::string() : WithTrailingSlash(folder);
}

const char* ProcessEnv(const char* name) { return std::getenv(name); }

std::string DriveRoot(const EnvLookup& env) {
  if (const char* root = Set(env, kDriveRootVariable)) return WithoutTrailingSlash(root);
  // Only the end is trimmed: XDG_DATA_HOME="/data/" gives "/data//vemo/drives".
  if (const char* data = Set(env, "XDG_DATA_HOME")) return WithoutTrailingSlash(std::string(data) + "/vemo/drives");
  return WithoutTrailingSlash(Home(env) + "/.local/share/vemo/drives");
}

std::string DriveRoot() {
  return Overridden(g_driveRootOverride, [] { return DriveRoot(ProcessEnv); });
}

void SetDriveRoot(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_driveRootOverride = folder.empty() ? std::string() : WithoutTrailingSlash(folder);
}

std::string DriveFolder(char letter) {
  // The letter is upper-cased, so "d:" and "D:" share the folder "<root>/D".
  return DriveRoot() + "/" + static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

std::string ConfigHome(const EnvLookup& env) {
  if (const char* config = Set(env, "XDG_CONFIG_HOME")) return WithoutTrailingSlash(config);
  return WithoutTrailingSlash(Home(env) + "/.config");
}

std::string ConfigHome() {
  return Overridden(g_configHomeOverride, [] { return ConfigHome(ProcessEnv); });
}

void SetConfigHome(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_configHomeOverride = folder.empty() ? std::string() : WithoutTrailingSlash(folder);
}

std::vector<size_t> SeparatorPositions(std::string_view path) {
  std::vector<size_t> found;
  ForEachSeparator(path, [&](size_t at) { found.push_back(at); });
  return found;
}

size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  ForEachSeparator(path, [&](size_t at) { last = at; });
  return last;
}

// An empty path gives false; "D:\\" gives true.
bool EndsWithSeparator(std::string_view path) { return !path.empty() && LastSeparator(path) == path.size() - 1; }

bool HasSeparator(std::string_view text) { return LastSeparator(text) != std::string_view::npos; }

std::string BaseName(std::string_view path) {
  const size_t last = LastSeparator(path);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ChildPath(const std::string& folder, const std::string& name) {
  // The test goes through the GBK-aware scanner, so a trailing 5C byte of a double-byte character
  // does not count as a separator.
  return EndsWithSeparator(folder) ? folder + name : folder + '\\' + name;
}

std::string NativePath(const std::string& ansiPath) {
  // Converted first: in UTF-8 no byte of a character can be taken for '\\'.
  std::string path = codepage::GbkToUtf8(ansiPath);
  // After the conversion, every 0x5C byte is a real backslash.
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string prefix;
  // "D:\\Vemo-Log" is now "D:/Vemo-Log" and becomes "<root>/D/Vemo-Log". "D:" alone gives
  // "<root>/D", and "D:x" gives "<root>/D/x".
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    prefix = DriveFolder(path[0]);
    path.erase(0, 2);
    if (!path.empty() && path[0] != '/') path.insert(path.begin(), '/');
  }
  return prefix + path;
}

// Only the encoding changes; separators stay as they are.
std::string FromNativePath(const std::string& nativePath) { return codepage::Utf8ToGbk(nativePath); }

}  // namespace paths
