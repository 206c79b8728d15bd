/*
 * Builds the texts that tell the user a save did not write, and keeps the list of files whose
 * changes would be lost at the exit. Each text function picks a string-table message by asking the
 * problem registry (IsUnreadStore) and the device-store hold (IsHeldDeviceStore,
 * DeviceStoresHeld). It then fills the message's placeholders with file names shortened by
 * ShownFileName and returns a wide string. NoteUnsavedFile and NoteSavedFile keep a mutex-guarded
 * list as saves fail and succeed, and UnsavedFiles hands a copy of it to ExitNotSavedText.
 */
#include "core/config_files/save_failure.h"

#include <QStringList>
#include <algorithm>
#include <mutex>

#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"

namespace {

// String-table ids for LoadStringW; each loaded text is filled by QString::arg, so kMsgReplaceList
// and kMsgHeldStoreKeptAs must hold two placeholders and the others one.
constexpr UINT kMsgSaveFailed = 54620;
constexpr UINT kMsgExitNotSaved = 54621;
constexpr UINT kMsgSaveHeld = 54747;
constexpr UINT kMsgSaveUnread = 54748;
constexpr UINT kMsgDeviceChangeNotSaved = 54762;
constexpr UINT kMsgDeviceChangeUnread = 54763;
constexpr UINT kMsgReplaceList = 54800;
constexpr UINT kMsgReplaceListNoCopy = 54801;
constexpr UINT kMsgReplaceListChoice = 54802;
constexpr UINT kMsgHeldStoresKept = 54803;
constexpr UINT kMsgHeldStoreKeptAs = 54804;

// Guards g_unsaved, which holds each noted path once, in the order it was first noted.
std::mutex g_mutex;
std::vector<std::string> g_unsaved;

QString Shown(const std::string& path) { return QString::fromStdWString(ShownFileName(path)); }

}  // namespace

// The prefix is stripped only on an exact byte match at the start, so a path spelled otherwise
// keeps its full form. If ProgramFolder returns "C:\App\", then "C:\App\Config\DevInfo.xml"
// becomes "Config\DevInfo.xml" and finally "Config/DevInfo.xml".
CStringW ShownFileName(const std::string& path) {
  std::string name = path;
  const std::string program = paths::ProgramFolder();
  if (name.compare(0, program.size(), program) == 0) name = name.substr(program.size());
  // The backslashes are replaced after the conversion, in the QString, so that only real
  // backslashes change and no second byte of a multibyte character is touched.
  QString shown = codepage::ToQString(name);
  shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return shown.toStdWString();
}

CStringW SaveFailedText(const std::string& path) {
  // An unread store takes precedence over a held one: a file that is both unread and held gets
  // kMsgSaveUnread.
  const UINT text = IsUnreadStore(path) ? kMsgSaveUnread : IsHeldDeviceStore(path) ? kMsgSaveHeld : kMsgSaveFailed;
  return LoadStringW(text).arg(Shown(path)).toStdWString();
}

CStringW DeviceChangeNotSavedText(const std::string& path) {
  const UINT text = IsUnreadStore(path) ? kMsgDeviceChangeUnread : kMsgDeviceChangeNotSaved;
  return LoadStringW(text).arg(Shown(path)).toStdWString();
}

CStringW DeviceListReplaceQuestion() {
  const std::string path = ConfigFilePath("DevInfo.xml");
  // Nothing is asked when nothing is held, or when the list is unread, because its save would be
  // refused anyway.
  if (!DeviceStoresHeld() || IsUnreadStore(path)) return {};
  const std::string copy = HeldDeviceListCopy();
  const QString text = copy.empty() ? LoadStringW(kMsgReplaceListNoCopy).arg(Shown(path))
                                    : LoadStringW(kMsgReplaceList).arg(Shown(path), Shown(copy));
  return (text + QStringLiteral("\n\n") + LoadStringW(kMsgReplaceListChoice)).toStdWString();
}

CStringW HeldStoreCopiesText(const std::vector<std::string>& copies) {
  if (copies.empty()) return {};
  QString text = LoadStringW(kMsgHeldStoresKept);
  for (const std::string& copy : copies) {
    // A copy's name is its file's with ".bad" (".bad.2" ...) after it.
    const std::string file = copy.substr(0, copy.rfind(".bad"));
    text += QLatin1Char('\n') + LoadStringW(kMsgHeldStoreKeptAs).arg(Shown(file), Shown(copy));
  }
  return text.toStdWString();
}

bool IsDeviceListUnread() { return IsUnreadStore(ConfigFilePath("DevInfo.xml")); }

CStringW ExitNotSavedText(const std::vector<std::string>& paths) {
  QStringList names;
  for (const std::string& path : paths) names << Shown(path);
  // All the names go into the message's single placeholder, one per line.
  return LoadStringW(kMsgExitNotSaved).arg(names.join(QLatin1Char('\n'))).toStdWString();
}

void NoteUnsavedFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The linear search keeps each path once; a second note of the same path changes nothing, not
  // even its place in the list.
  if (std::find(g_unsaved.begin(), g_unsaved.end(), path) == g_unsaved.end()) g_unsaved.push_back(path);
}

void NoteSavedFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase(g_unsaved, path);
}

// The list is returned as a copy made under the lock, so the caller can walk it while other
// threads keep noting files.
std::vector<std::string> UnsavedFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_unsaved;
}
