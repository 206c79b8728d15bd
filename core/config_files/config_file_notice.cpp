#include "core/config_files/config_file_notice.h"

#include <QString>
#include <QStringList>

#include "core/config_files/save_failure.h"
#include "core/logs/client_log.h"
#include "core/stores/user_info_store.h"
#include "core/text/notice_wrap.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"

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
constexpr UINT kMsgStoreCopyKept = 54850;  // a copy kept, nothing said of what stands in the file's place

// What the user can do to have what a file held, by what became of it.
constexpr UINT kToDoUnreadable = 54851;  // make it a file this user may read
constexpr UINT kToDoSetAside = 54852;    // mend the copy (or take a whole one) and put it in place
constexpr UINT kToDoLeft = 54853;        // mend the file
constexpr UINT kToDoPartlyRead = 54854;  // mend the copy and put it in place

// Why a file that was read could not be used.
constexpr UINT kCauseDamagedAtColumn = 54855;  // "it is damaged (its first fault is at line %1, column %2)"
constexpr UINT kCauseDamagedAtLine = 54856;    // "it is damaged (its first fault is at line %1)"
constexpr UINT kCauseDamaged = 54857;          // "it is damaged"
constexpr UINT kCauseTooLarge = 54858;         // "it is larger than any the program writes"
constexpr UINT kCauseOtherKind = 54859;        // "it holds what another of the program's files holds"

// What a store's file holds, what its loss means beyond that (0: nothing
// more to say), and how its setting aside is said (0: as any file's).
struct StoreText {
  const char* file;
  UINT holds;
  UINT means;
  UINT setAside = 0;
};
constexpr StoreText kStoreTexts[] = {
    // A device list that could not be read stays where it is, so that every start holds again.
    {"DevInfo.xml", 54750, 54744, kMsgStoreCopyKept},  // "the device list"; the files that name devices are kept
    {"RecInfo.xml", 54751, 54745},                     // "the record schemes"; recording is off
    {"Recover.xml", 54752, 0},                         // "the panes shown last"
    {"PatrolInfo.xml", 54753, 0},                      // "the patrol plans"
    {"BroadcastInfo.xml", 54754, 0},                   // "the broadcast list"
    {"TVWall.xml", 54755, 0},                          // "the TV wall"
    {"MapInfo.dll", 54756, 0},                         // "the maps"
    {"MapDevInfo.dll", 54757, 0},                      // "the camera points of the maps"
    {"MapSizeInfo.dll", 54758, 0},                     // "the sizes the maps' places are measured in"
    {"RelayFormerNames.xml", 54820, 54821},  // "the names relay servers' devices had"; their alarms under them
};
constexpr UINT kMsgStoreHoldsOther = 54759;  // "settings of the program"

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

// Why a file that was read could not be used, and where it is damaged.
QString UnusableCause(const ConfigFileProblem& problem) {
  switch (problem.cause) {
    case ConfigFileProblem::kTooLarge: return LoadStringW(kCauseTooLarge);
    case ConfigFileProblem::kOtherKind: return LoadStringW(kCauseOtherKind);
    case ConfigFileProblem::kDamaged: break;
  }
  if (problem.fault.line <= 0) return LoadStringW(kCauseDamaged);
  if (problem.fault.column <= 0) return LoadStringW(kCauseDamagedAtLine).arg(problem.fault.line);
  return LoadStringW(kCauseDamagedAtColumn).arg(problem.fault.line).arg(problem.fault.column);
}

// The same for the log (in English).
std::string CauseForLog(const ConfigFileProblem& problem) {
  switch (problem.cause) {
    case ConfigFileProblem::kTooLarge: return "larger than any the program writes";
    case ConfigFileProblem::kOtherKind: return "of another kind";
    case ConfigFileProblem::kDamaged: break;
  }
  const std::string place = DescribePlace(problem.fault);
  return place.empty() ? "damaged" : "damaged, first at " + place;
}

// A native path as the notices show it: the program's files by their place
// in the program folder, others whole.
QString ShownNativePath(const std::string& nativePath) {
  return QString::fromStdWString(ShownFileName(paths::FromNativePath(nativePath)));
}

QString Shown(const std::string& path) { return QString::fromStdWString(ShownFileName(path)); }

// Paragraphs, each in lines, a blank line between two.
QString Paragraphs(const QStringList& paragraphs) {
  QStringList wrapped;
  for (const QString& paragraph : paragraphs) {
    if (!paragraph.isEmpty()) wrapped << WrapNoticeParagraph(paragraph, kNoticeColumns);
  }
  return wrapped.join(QStringLiteral("\n\n"));
}

// Sentences of one paragraph: a blank between two in English, none after the
// full stop of a Chinese one.
QString Sentences(const QStringList& sentences) {
  QString text;
  for (const QString& sentence : sentences) {
    if (sentence.isEmpty()) continue;
    if (!text.isEmpty() && text.back().unicode() < 0x1100) text += QLatin1Char(' ');
    text += sentence;
  }
  return text;
}

}  // namespace

CStringW AccountsFileNotice(const ConfigFileProblem& problem) {
  const QString file = Shown(problem.path);
  QString text;
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      text = LoadStringW(kMsgAccountsUnreadable).arg(file, UnreadableReason(problem.entry));
      break;
    case ConfigFileProblem::kSetAside:
      text = LoadStringW(kMsgAccountsSetAside).arg(file, Shown(problem.copy), UnusableCause(problem));
      break;
    case ConfigFileProblem::kLeft: text = LoadStringW(kMsgAccountsLeft).arg(file, UnusableCause(problem)); break;
    case ConfigFileProblem::kPartlyRead:
    case ConfigFileProblem::kNone: break;
  }
  return Paragraphs({text}).toStdWString();
}

void LogAccountsFileProblem(const ConfigFileProblem& problem) {
  if (problem.kind == ConfigFileProblem::kNone) return;
  OpenDefaultClientLog();
  const char* file = problem.path.c_str();
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      WriteLog(3, "AppInit: the accounts file %s cannot be read (%s): left as it is, no account can log in", file,
               problem.entry == fileapi::EntryKind::kMissing ? "no right to read it"
                                                             : fileapi::EntryKindText(problem.entry));
      break;
    case ConfigFileProblem::kSetAside:
      WriteLog(3,
               "AppInit: the accounts file %s could not be used (%s): kept as %s, the default accounts file took "
               "its place",
               file, CauseForLog(problem).c_str(), problem.copy.c_str());
      break;
    case ConfigFileProblem::kLeft:
      WriteLog(3,
               "AppInit: the accounts file %s could not be used (%s) and could not be put aside: left as it is, "
               "no account can log in",
               file, CauseForLog(problem).c_str());
      break;
    case ConfigFileProblem::kPartlyRead:
    case ConfigFileProblem::kNone: break;
  }
}

CStringW StoreFilesNotice(const std::vector<ConfigFileProblem>& problems) {
  QStringList paragraphs;
  for (const ConfigFileProblem& problem : problems) {
    const StoreText* store = StoreTextOf(problem.path);
    const QString file = Shown(problem.path);
    const QString holds = LoadStringW(store != nullptr ? store->holds : kMsgStoreHoldsOther);
    const QString copy = Shown(problem.copy);
    QString happened;
    QString toDo;
    switch (problem.kind) {
      case ConfigFileProblem::kUnreadable:
        happened = LoadStringW(kMsgStoreUnreadable).arg(file, holds, UnreadableReason(problem.entry));
        toDo = LoadStringW(kToDoUnreadable).arg(file);
        break;
      case ConfigFileProblem::kSetAside: {
        const UINT setAside = store != nullptr && store->setAside != 0 ? store->setAside : kMsgStoreSetAside;
        happened = LoadStringW(setAside).arg(file, holds, UnusableCause(problem), copy);
        toDo = LoadStringW(kToDoSetAside).arg(file, copy);
        break;
      }
      case ConfigFileProblem::kLeft:
        happened = LoadStringW(kMsgStoreLeft).arg(file, holds, UnusableCause(problem));
        toDo = LoadStringW(kToDoLeft).arg(file);
        break;
      case ConfigFileProblem::kPartlyRead:
        // A text cut between two records: every record was read, nothing is to be had back.
        if (problem.leftOut == 0) {
          happened = LoadStringW(kMsgStoreDamagedAllRead).arg(file, holds, copy);
        } else {
          happened = LoadStringW(kMsgStorePartlyRead).arg(file, holds, QString::number(problem.leftOut), copy);
          toDo = LoadStringW(kToDoPartlyRead).arg(file, copy);
        }
        break;
      case ConfigFileProblem::kNone: continue;
    }
    const QString means = store != nullptr && store->means != 0 ? LoadStringW(store->means) : QString();
    paragraphs << Sentences({happened, means, toDo});
  }
  return Paragraphs(paragraphs).toStdWString();
}

CStringW RegistryFileNotice(const std::vector<regstore::FileNote>& notes) {
  QStringList text;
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
    text << line;
  }
  return Paragraphs(text).toStdWString();
}
