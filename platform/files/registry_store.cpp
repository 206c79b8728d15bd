#include "platform/files/registry_store.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace regstore {
namespace {

std::mutex g_mutex;
std::string g_fileOverride;

const QString kKeyMarker = QStringLiteral("(key)");
const QString kStringPrefix = QStringLiteral("sz:");
const QString kDwordPrefix = QStringLiteral("dword:");

// ASCII letters to lower case, leaving the bytes of GBK characters alone.
std::string FoldCase(const std::string& gbk) {
  std::string out = gbk;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x81) {
      ++i;  // a two-byte character
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// "HKEY_LOCAL_MACHINE\\Software\\X\\" -> "hkey_local_machine/software/x"; empty when invalid.
std::optional<QString> KeyGroup(const std::string& key) {
  QStringList parts = codepage::ToQString(FoldCase(key)).split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return std::nullopt;
  return parts.join('/');
}

std::optional<QString> ValueName(const std::string& name) {
  QString folded = codepage::ToQString(FoldCase(name));
  if (folded.isEmpty() || folded.contains('/') || folded.contains('\\') || folded == kKeyMarker) {
    return std::nullopt;
  }
  return folded;
}

std::string PathLocked() {
  return g_fileOverride.empty() ? DefaultPath(paths::ProcessEnv(kFileVariable), paths::ConfigHome()) : g_fileOverride;
}

std::vector<FileNote> g_notes;
fileapi::DataFileError g_lastRefusal = fileapi::DataFileError::kNone;  // of the file left as it is
bool g_damagedLeft = false;                                            // the damaged file left as it is was noted

// Whether a text is what the program writes: INI lines of UTF-8 text, each a
// [section], a comment or a key=value pair, and at least one of them.
bool HoldsIniText(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  const QByteArray bytes = QByteArray::fromStdString(text);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) return false;
  bool anything = false;
  for (QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    const bool section = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
    if (!section && !line.contains(QLatin1Char('='))) return false;
    for (QChar c : line) {
      if (c.unicode() < 0x20 && c != QLatin1Char('\t')) return false;
    }
    anything = true;
  }
  return anything;
}

// Whether the settings may read and write the file at `path`: a missing file
// may be written, a regular file of a sane size read. A larger one is put
// aside and the store starts afresh; anything else is left and refused.
bool FileUsableLocked(const std::string& path) {
  fileapi::DataFileError why = fileapi::DataFileError::kNone;
  std::string text;
  bool read = false;
  if (FILE* file = fileapi::OpenNativeDataFile(path, kMaxFileBytes, &why)) {
    read = fileapi::ReadRest(file, text, kMaxFileBytes);
    std::fclose(file);
  }
  // A file of another making (empty, random bytes) holds no setting the
  // program wrote: read as it is, it would only say nothing, and the settings
  // would quietly be their defaults.
  if (why == fileapi::DataFileError::kNone && read && !HoldsIniText(text)) {
    const std::string what = text.empty() ? "empty" : "not what the program writes";
    const std::string aside = fileapi::MoveAsideNative(path);
    if (!aside.empty()) {
      g_notes.push_back(FileNote{FileNote::kDamaged, path, aside, fileapi::EntryKind::kFile,
                                 "Registry file " + path + " is " + what + ": put aside as " + aside +
                                     ", the settings start from their defaults"});
      g_damagedLeft = false;
      return true;
    }
    if (!g_damagedLeft) {
      g_notes.push_back(FileNote{FileNote::kDamagedLeft, path, "", fileapi::EntryKind::kFile,
                                 "Registry file " + path + " is " + what +
                                     " and cannot be put aside: left as it is, the settings keep their defaults and "
                                     "none is saved"});
    }
    g_damagedLeft = true;
    return false;
  }
  if (why == fileapi::DataFileError::kNone || why == fileapi::DataFileError::kMissing) {
    g_lastRefusal = fileapi::DataFileError::kNone;
    g_damagedLeft = false;
    return true;
  }
  if (why == fileapi::DataFileError::kTooLarge) {
    const std::string aside = fileapi::MoveAsideNative(path);
    if (!aside.empty()) {
      g_notes.push_back(FileNote{FileNote::kSetAside, path, aside, fileapi::EntryKind::kFile,
                                 "Registry file " + path + " is larger than any the program writes: put aside as " +
                                     aside + ", the settings start from their defaults"});
      g_lastRefusal = fileapi::DataFileError::kNone;
      return true;
    }
  }
  if (why != g_lastRefusal) {
    FileNote note;
    note.kind = why == fileapi::DataFileError::kTooLarge ? FileNote::kLeft : FileNote::kUnreadable;
    note.path = path;
    note.entry = fileapi::KindOfNativeEntry(path);
    note.text = "Registry file " + path + " is " + fileapi::DataFileProblemText(path, why) +
                (why == fileapi::DataFileError::kTooLarge ? " and cannot be put aside" : "") +
                ": left as it is, the settings keep their defaults and none is saved";
    g_notes.push_back(std::move(note));
  }
  g_lastRefusal = why;
  return false;
}

// Runs `fn` on the store's settings under the lock; with `write` the change is
// flushed before the lock is released. Nothing runs (an empty result) while
// the file may not be used.
template <class Fn>
auto WithSettings(bool write, Fn fn) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string path = PathLocked();
  using Result = decltype(fn(std::declval<QSettings&>()));
  if (!FileUsableLocked(path)) return Result{};
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  auto result = fn(settings);
  if (write) {
    settings.sync();
    if (settings.status() != QSettings::NoError) return Result{};
  }
  return result;
}

// The stored text of a value, or nothing.
std::optional<QString> Stored(const std::string& key, const std::string& name) {
  auto group = KeyGroup(key);
  auto value = ValueName(name);
  if (!group || !value) return std::nullopt;
  return WithSettings(false, [&](QSettings& s) -> std::optional<QString> {
    QString path = *group + '/' + *value;
    if (!s.contains(path)) return std::nullopt;
    return s.value(path).toString();
  });
}

bool Store(const std::string& key, const std::string& name, const QString& data) {
  auto group = KeyGroup(key);
  auto value = ValueName(name);
  if (!group || !value) return false;
  return WithSettings(true, [&](QSettings& s) {
    s.setValue(*group + '/' + kKeyMarker, 1);
    s.setValue(*group + '/' + *value, data);
    return true;
  });
}

}  // namespace

std::string DefaultPath(const char* registryFile, const std::string& configHome) {
  if (registryFile != nullptr && *registryFile != '\0') return registryFile;
  return configHome + "/vemo/registry.ini";
}

std::string FilePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return PathLocked();
}

void SetFilePath(const std::string& nativePath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fileOverride = nativePath;
}

bool KeyExists(const std::string& key) {
  auto group = KeyGroup(key);
  if (!group) return false;
  return WithSettings(false, [&](QSettings& s) { return s.contains(*group + '/' + kKeyMarker); });
}

bool CreateKey(const std::string& key) {
  auto group = KeyGroup(key);
  if (!group) return false;
  return WithSettings(true, [&](QSettings& s) {
    s.setValue(*group + '/' + kKeyMarker, 1);
    return true;
  });
}

bool WriteString(const std::string& key, const std::string& name, const std::string& text) {
  return Store(key, name, kStringPrefix + codepage::ToQString(text));
}

bool WriteDword(const std::string& key, const std::string& name, DWORD value) {
  return Store(key, name, kDwordPrefix + QString::number(value));
}

bool ReadString(const std::string& key, const std::string& name, std::string& out) {
  auto data = Stored(key, name);
  if (!data || !data->startsWith(kStringPrefix)) return false;
  out = codepage::FromQString(data->mid(kStringPrefix.size()));
  return true;
}

bool ReadDword(const std::string& key, const std::string& name, DWORD& out) {
  auto data = Stored(key, name);
  if (!data || !data->startsWith(kDwordPrefix)) return false;
  bool ok = false;
  uint value = data->mid(kDwordPrefix.size()).toUInt(&ok);
  if (!ok) return false;
  out = value;
  return true;
}

ValueType QueryValue(const std::string& key, const std::string& name) {
  auto data = Stored(key, name);
  if (!data) return ValueType::None;
  if (data->startsWith(kStringPrefix)) return ValueType::String;
  if (data->startsWith(kDwordPrefix)) return ValueType::Dword;
  return ValueType::None;
}

std::vector<FileNote> TakeFileNotes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_notes, {});
}

bool DeleteValue(const std::string& key, const std::string& name) {
  auto group = KeyGroup(key);
  auto value = ValueName(name);
  if (!group || !value) return false;
  return WithSettings(true, [&](QSettings& s) {
    QString path = *group + '/' + *value;
    if (!s.contains(path)) return false;
    s.remove(path);
    return true;
  });
}

}  // namespace regstore
