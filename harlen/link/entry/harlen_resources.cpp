/*
 * Loads Harlen's string table and dialog templates from XML files in a resource folder, plus an
 * optional language module from a subfolder named after a library's base name. Lookups try the
 * language module first and fall back to the folder's own module. All shared state below sits
 * behind one mutex, and helpers ending in Locked expect the caller to hold it. The own module is
 * read lazily on the first lookup; SetFolder marks it for rereading and drops the language module.
 */
#include "harlen/link/entry/harlen_resources.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"

namespace harlenres {
namespace {

// One set of resources: a string table and dialog templates from one folder.
struct ResourceModule {
  std::map<UINT, std::string> strings;  // UTF-8
  std::map<UINT, DialogTemplate> dialogs;
};

// Only a regular file of a sane size is read (fileapi::ReadWhole).
bool ReadFile(const std::filesystem::path& path, std::string& out) {
  return fileapi::ReadWhole(paths::FromNativePath(path.string()), out);
}

// False when the folder has no readable string table.
bool LoadModule(const std::string& folder, ResourceModule& module) {
  std::string xml;
  // The string table is required, so without it the folder is refused. A missing dialogs folder
  // only leaves the templates empty, because the error_code form of directory_iterator then yields
  // no entries.
  if (!ReadFile(folder + "strings.xml", xml) || !stringtable::Parse(xml, module.strings)) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "dialogs", ec)) {
    if (entry.path().extension() != ".xml") continue;
    DialogTemplate dialog;
    if (ReadFile(entry.path(), xml) && dlgtemplate::Parse(xml, dialog)) {
      // emplace keeps the first template read for an id. Among duplicate ids, which file wins
      // depends on the directory's iteration order, and the standard leaves that order
      // unspecified.
      module.dialogs.emplace(dialog.id, std::move(dialog));
    }
  }
  return true;
}

// "Lorvan_En.dll" (any folder, any extension) -> "Lorvan_En".
std::string BaseName(std::string name) {
  // For example, "dir/Lorvan_En.dll" first becomes "Lorvan_En.dll" and then "Lorvan_En". A name
  // such as ".dll" ends up empty, which LoadLanguageLibrary refuses.
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The folder of the binary that holds this code, with a trailing '/'.
std::string BinaryFolder() {
  Dl_info info{};
  // dladdr on a function of this binary names the shared object or executable that holds it. If
  // that fails, the current directory is used.
  if (dladdr(reinterpret_cast<void*>(&BinaryFolder), &info) == 0 || info.dli_fname == nullptr) return "./";
  std::filesystem::path path = std::filesystem::absolute(info.dli_fname).parent_path();
  return path.string() + "/";
}

std::mutex g_mutex;
std::string g_folder;  // empty: the default
// This flag is set even after a failed load, so a folder without a readable string table is not
// retried until SetFolder clears it.
bool g_ownLoaded = false;
ResourceModule g_own;
bool g_hasLanguage = false;
ResourceModule g_language;

std::string FolderLocked() { return g_folder.empty() ? BinaryFolder() + "Harlen/" : g_folder; }

const ResourceModule& OwnLocked() {
  if (!g_ownLoaded) {
    // The module is reset before reloading so that entries from a previous folder do not survive a
    // SetFolder.
    g_own = ResourceModule{};
    LoadModule(FolderLocked(), g_own);
    g_ownLoaded = true;
  }
  return g_own;
}

// The caller must hold g_mutex. The returned pointer points into a map and is used only while that
// lock is held.
const std::string* FindString(UINT id) {
  if (g_hasLanguage) {
    auto it = g_language.strings.find(id);
    if (it != g_language.strings.end()) return &it->second;
  }
  const ResourceModule& own = OwnLocked();
  auto it = own.strings.find(id);
  return it != own.strings.end() ? &it->second : nullptr;
}

}  // namespace

std::string Folder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return FolderLocked();
}

void SetFolder(const std::string& nativeFolder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = nativeFolder;
  // Appending the slash lets later concatenations form paths: "/tmp/res" becomes "/tmp/res/", so
  // strings.xml is read from "/tmp/res/strings.xml".
  if (!g_folder.empty() && g_folder.back() != '/') g_folder += '/';
  g_ownLoaded = false;
  g_hasLanguage = false;
  g_language = ResourceModule{};
}

bool FindDialog(UINT id, DialogTemplate& out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_hasLanguage) {
    auto it = g_language.dialogs.find(id);
    if (it != g_language.dialogs.end()) {
      out = it->second;
      return true;
    }
  }
  const ResourceModule& own = OwnLocked();
  auto it = own.dialogs.find(id);
  if (it == own.dialogs.end()) return false;
  out = it->second;
  return true;
}

QString LoadString(UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string* text = FindString(id);
  return text != nullptr ? QString::fromStdString(*text) : QString();
}

QString FormatString(UINT id, std::initializer_list<long long> numbers) {
  // LoadString takes the lock itself, so formatting runs unlocked. With "Disk %d of %d" and {2,
  // 5}, the first mark at 5 gives "Disk 2" and from becomes 7, and the mark at 11 appends " of 5".
  // Surplus numbers are dropped at the break.
  const QString format = LoadString(id);
  const QString mark = QStringLiteral("%d");
  QString text;
  qsizetype from = 0;
  for (long long number : numbers) {
    const qsizetype at = format.indexOf(mark, from);
    if (at < 0) break;
    text += format.mid(from, at - from) + QString::number(number);
    from = at + mark.size();
  }
  return text + format.mid(from);
}

std::string LoadStringA(UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string* text = FindString(id);
  return text != nullptr ? codepage::Utf8ToGbk(*text) : std::string();
}

bool LoadLanguageLibrary(const char* dllName) {
  const std::string base = dllName != nullptr ? BaseName(dllName) : std::string();
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only one language module can be held: a second load fails until FreeLanguageLibrary or
  // SetFolder clears it.
  if (g_hasLanguage || base.empty()) return false;
  ResourceModule language;
  // "Lorvan_En.dll" maps to "<folder>Lorvan_En/". The module is loaded into a local, so a failed
  // load leaves the current state unchanged.
  if (!LoadModule(FolderLocked() + base + "/", language)) return false;
  g_language = std::move(language);
  g_hasLanguage = true;
  return true;
}

bool HasLanguageLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_hasLanguage;
}

void FreeLanguageLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hasLanguage = false;
  g_language = ResourceModule{};
}

std::string IconFile(UINT id) {
  // Folder() locks for itself. The error_code overload of exists makes a filesystem error read as
  // a missing icon.
  const std::string path = Folder() + "images/" + std::to_string(id) + ".png";
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? path : std::string();
}

}  // namespace harlenres
