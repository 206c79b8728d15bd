#include "core/config_file_notice.h"

#include <QString>

#include "core/client_log.h"
#include "core/save_failure.h"
#include "core/user_info_store.h"
#include "platform/paths.h"
#include "platform/string_table.h"

namespace {

constexpr UINT kMsgAccountsUnreadable = 54720;
constexpr UINT kMsgAccountsSetAside = 54721;
constexpr UINT kMsgAccountsLeft = 54722;
constexpr UINT kMsgRegistryUnreadable = 54729;
constexpr UINT kMsgRegistrySetAside = 54730;
constexpr UINT kMsgRegistryLeft = 54731;

// Why a file that is there cannot be read, in the interface language.
QString UnreadableReason(fileapi::EntryKind entry) {
  switch (entry) {
    case fileapi::EntryKind::kFolder: return LoadStringW(54723);  // "it is a folder"
    case fileapi::EntryKind::kPipe: return LoadStringW(54724);    // "it is a named pipe (FIFO)"
    case fileapi::EntryKind::kDevice: return LoadStringW(54725);  // "it is a device"
    case fileapi::EntryKind::kSocket: return LoadStringW(54726);  // "it is a socket"
    case fileapi::EntryKind::kOther: return LoadStringW(54727);   // "it is no file"
    case fileapi::EntryKind::kFile:
    case fileapi::EntryKind::kMissing: break;
  }
  return LoadStringW(54728);  // "this user has no right to read it"
}

// A native path as the notices show it: the program's files by their place
// in the program folder, others whole.
QString ShownNativePath(const std::string& nativePath) {
  return QString::fromStdWString(ShownFileName(paths::FromNativePath(nativePath)));
}

}  // namespace

CStringW AccountsFileNotice(const ConfigFileProblem& problem) {
  const QString file = QString::fromStdWString(ShownFileName(problem.path));
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      return LoadStringW(kMsgAccountsUnreadable).arg(file, UnreadableReason(problem.entry)).toStdWString();
    case ConfigFileProblem::kSetAside:
      return LoadStringW(kMsgAccountsSetAside).arg(file, QString::fromStdWString(ShownFileName(problem.copy))).toStdWString();
    case ConfigFileProblem::kLeft: return LoadStringW(kMsgAccountsLeft).arg(file).toStdWString();
    case ConfigFileProblem::kNone: break;
  }
  return {};
}

void LogAccountsFileProblem(const ConfigFileProblem& problem) {
  if (problem.kind == ConfigFileProblem::kNone) return;
  OpenDefaultClientLog();
  const char* file = problem.path.c_str();
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      WriteLog(3, "AppInit: the accounts file %s cannot be read (%s): left as it is, no account can log in", file,
               problem.entry == fileapi::EntryKind::kMissing ? "no right to read it" : fileapi::EntryKindText(problem.entry));
      break;
    case ConfigFileProblem::kSetAside:
      WriteLog(3, "AppInit: the accounts file %s could not be used (damaged, or too large): kept as %s, the default "
                  "accounts file took its place", file, problem.copy.c_str());
      break;
    case ConfigFileProblem::kLeft:
      WriteLog(3, "AppInit: the accounts file %s could not be used (damaged, or too large) and could not be put "
                  "aside: left as it is, no account can log in", file);
      break;
    case ConfigFileProblem::kNone: break;
  }
}

CStringW RegistryFileNotice(const std::vector<regstore::FileNote>& notes) {
  QString text;
  for (const regstore::FileNote& note : notes) {
    const QString file = ShownNativePath(note.path);
    QString line;
    switch (note.kind) {
      case regstore::FileNote::kUnreadable:
        line = LoadStringW(kMsgRegistryUnreadable).arg(file, UnreadableReason(note.entry));
        break;
      case regstore::FileNote::kSetAside:
        line = LoadStringW(kMsgRegistrySetAside).arg(file, ShownNativePath(note.copy));
        break;
      case regstore::FileNote::kLeft: line = LoadStringW(kMsgRegistryLeft).arg(file); break;
    }
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += line;
  }
  return text.toStdWString();
}
