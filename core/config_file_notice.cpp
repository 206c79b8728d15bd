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
constexpr UINT kMsgStoreUnreadable = 54740;
constexpr UINT kMsgStoreSetAside = 54741;
constexpr UINT kMsgStoreLeft = 54742;
constexpr UINT kMsgStorePartlyRead = 54743;
constexpr UINT kMsgStoreDamagedAllRead = 54822;
constexpr UINT kMsgRegistryDamaged = 54760;
constexpr UINT kMsgRegistryDamagedLeft = 54761;

// What a store's file holds, and what its loss means beyond that (0: nothing
// more to say), by the file's name.
struct StoreText {
  const char* file;
  UINT holds;
  UINT means;
};
constexpr StoreText kStoreTexts[] = {
    {"DevInfo.xml", 54750, 54744},     // "the device list"; the files that name devices are kept
    {"RecInfo.xml", 54751, 54745},     // "the record schemes"; recording is off
    {"Recover.xml", 54752, 0},         // "the panes shown last"
    {"PatrolInfo.xml", 54753, 0},      // "the patrol plans"
    {"BroadcastInfo.xml", 54754, 0},   // "the broadcast list"
    {"TVWall.xml", 54755, 0},          // "the TV wall"
    {"MapInfo.dll", 54756, 0},         // "the maps"
    {"MapDevInfo.dll", 54757, 0},      // "the camera points of the maps"
    {"MapSizeInfo.dll", 54758, 0},     // "the sizes the maps' places are measured in"
    {"RelayFormerNames.xml", 54820, 54821},  // "the names relay servers' devices had"; their alarms under them
};
constexpr UINT kMsgStoreHoldsOther = 54759;  // "settings of the program"

// A paragraph in lines of at most `columns` columns (a wide character, as
// Chinese ones, takes two), broken at a blank where there is one: the box
// that shows it is as wide as its longest line.
QString WrapParagraph(const QString& paragraph, int columns) {
  const auto width = [](QChar c) { return c.unicode() >= 0x1100 ? 2 : 1; };
  QString out;
  int column = 0;
  qsizetype blank = -1;  // the last blank of the line being filled
  for (QChar c : paragraph) {
    if (column + width(c) > columns && c != QLatin1Char(' ')) {
      if (blank >= 0) {
        out[blank] = QLatin1Char('\n');
        column = 0;
        for (qsizetype i = blank + 1; i < out.size(); ++i) column += width(out[i]);
      } else {
        out += QLatin1Char('\n');
        column = 0;
      }
      blank = -1;
    }
    if (c == QLatin1Char(' ')) {
      if (column == 0) continue;  // no line starts with a blank
      blank = out.size();
    }
    out += c;
    column += width(c);
  }
  return out;
}

constexpr int kNoticeColumns = 96;

const StoreText* StoreTextOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const StoreText& text : kStoreTexts) {
    if (name == text.file) return &text;
  }
  return nullptr;
}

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
    case ConfigFileProblem::kPartlyRead:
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
    case ConfigFileProblem::kPartlyRead:
    case ConfigFileProblem::kNone: break;
  }
}

CStringW StoreFilesNotice(const std::vector<ConfigFileProblem>& problems) {
  QString text;
  for (const ConfigFileProblem& problem : problems) {
    const StoreText* store = StoreTextOf(problem.path);
    const QString file = QString::fromStdWString(ShownFileName(problem.path));
    const QString holds = LoadStringW(store != nullptr ? store->holds : kMsgStoreHoldsOther);
    const QString copy = QString::fromStdWString(ShownFileName(problem.copy));
    QString paragraph;
    switch (problem.kind) {
      case ConfigFileProblem::kUnreadable:
        paragraph = LoadStringW(kMsgStoreUnreadable).arg(file, holds, UnreadableReason(problem.entry));
        break;
      case ConfigFileProblem::kSetAside:
        paragraph = LoadStringW(kMsgStoreSetAside).arg(file, holds, copy);
        break;
      case ConfigFileProblem::kLeft: paragraph = LoadStringW(kMsgStoreLeft).arg(file, holds); break;
      case ConfigFileProblem::kPartlyRead:
        // A text cut between two records: every record was read.
        paragraph = problem.leftOut == 0
                        ? LoadStringW(kMsgStoreDamagedAllRead).arg(file, holds, copy)
                        : LoadStringW(kMsgStorePartlyRead).arg(file, holds, QString::number(problem.leftOut), copy);
        break;
      case ConfigFileProblem::kNone: continue;
    }
    if (store != nullptr && store->means != 0) paragraph += QLatin1Char(' ') + LoadStringW(store->means);
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    text += WrapParagraph(paragraph, kNoticeColumns);
  }
  return text.toStdWString();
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
      case regstore::FileNote::kDamaged:
        line = LoadStringW(kMsgRegistryDamaged).arg(file, ShownNativePath(note.copy));
        break;
      case regstore::FileNote::kDamagedLeft: line = LoadStringW(kMsgRegistryDamagedLeft).arg(file); break;
    }
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += line;
  }
  return text.toStdWString();
}
