#include "core/config_files/config_xml.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/config_files/config_xml_testing.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "core/text/text_convert.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/text/bounded_xml.h"
#include "platform/text/codepage.h"

namespace {

// What a load found. A file is read as the program writes it (GBK, every byte
// standing for itself) or, when it starts with the UTF-8 byte-order mark that
// editors of other systems put there, as UTF-8 turned into GBK.
struct LoadResult {
  enum Kind { Loaded, Missing, Unreadable, TooLarge, Malformed } kind;
  bool wasUtf8 = false;
  ConfigFileStamp stamp{};
  TextPlace fault{};  // Malformed: where the text is damaged first
};

ConfigFileStamp StampOf(const struct stat& st) {
  ConfigFileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.changedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Texts and attribute values of the tree from UTF-8 to GBK; the declaration
// then names the program's encoding.
void TreeToGbk(TiXmlNode* node) {
  for (TiXmlNode* child = node->FirstChild(); child != nullptr;) {
    TiXmlNode* next = child->NextSibling();
    if (TiXmlDeclaration* declaration = child->ToDeclaration()) {
      TiXmlDeclaration gbk(declaration->Version(), "gb2312", declaration->Standalone());
      node->ReplaceChild(child, gbk);
    } else if (child->ToText() != nullptr || child->ToComment() != nullptr) {
      child->SetValue(codepage::Utf8ToGbk(child->ValueStr()));
    } else if (TiXmlElement* element = child->ToElement()) {
      for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        a->SetValue(codepage::Utf8ToGbk(a->ValueStr()));
      }
      TreeToGbk(element);
    }
    child = next;
  }
}

LoadResult LoadDocument(const std::string& path, TiXmlDocument& doc, const ConfigQuickRead& quickRead = nullptr) {
  // Only a regular file of a sane size holds a document: a folder of the
  // file's name opens for reading but reports a senseless size.
  fileapi::DataFileError error = fileapi::DataFileError::kNone;
  FILE* file = fileapi::OpenDataFile(path, fileapi::kMaxDataFileBytes, &error);
  if (!file) {
    if (error == fileapi::DataFileError::kMissing) return {LoadResult::Missing};
    if (error == fileapi::DataFileError::kTooLarge) return {LoadResult::TooLarge};
    return {LoadResult::Unreadable};
  }
  struct stat st {};
  ::fstat(::fileno(file), &st);
  std::string text;
  const bool readFailed = !fileapi::ReadRest(file, text);
  std::fclose(file);
  if (readFailed) return {LoadResult::Unreadable};
  const ConfigFileStamp stamp = StampOf(st);
  const bool utf8 = text.compare(0, 3, kUtf8Bom) == 0;
  ToParserLineEnds(text);
  // In UTF-8 the parser steps over a character's bytes by its lead byte: a
  // sequence cut off at the end steps over the end mark. The zeros after the
  // text stop it there instead of past the buffer.
  text.append(4, '\0');
  // Legacy encoding: every byte stands for itself, so GBK text is kept as it is
  // (its trail bytes never take the values of '<', '>', '&' or quotes).
  doc.Clear();
  if (!utf8 && quickRead) {
    if (quickRead(text, doc)) return {LoadResult::Loaded, false, stamp};
    doc.Clear();
  }
  TextPlace fault;
  if (!ParseBoundedXml(doc, text, path.c_str(), utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY, {}, &fault)) {
    return {LoadResult::Malformed, utf8, stamp, fault};
  }
  if (utf8) TreeToGbk(&doc);
  return {LoadResult::Loaded, utf8, stamp};
}

bool WriteConfigFile(const std::string& path, const char* data, size_t size) {
  return WriteProgramFile(path, data, size);
}

std::function<void(const std::string&)> g_writtenForTest;

// WriteProgramFile without asking whether the file may be written: the default
// document that takes the place of a missing or damaged file.
bool WriteFileWhole(const std::string& path, const void* data, size_t size) {
  for (const std::string& name : fileapi::RemoveStaleWriteTemporaries(path)) {
    WriteLog(6, "Config file %s: removed %s, left by a save that was cut off", path.c_str(), name.c_str());
  }
  if (fileapi::WriteWhole(path, data, size)) {
    if (g_writtenForTest) g_writtenForTest(path);
    return true;
  }
  WriteLog(3, "Config file %s: not written (%s), the file keeps what it held", path.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

void SetProgramFileWrittenForTest(std::function<void(const std::string& path)> written) {
  g_writtenForTest = std::move(written);
}

bool WriteProgramFile(const std::string& path, const void* data, size_t size) {
  // What was not read is not written over from what stands in its place.
  if (IsUnreadStore(path)) {
    WriteLog(6, "Config file %s: not written, it could not be read at the start and is kept as it is", path.c_str());
    return false;
  }
  if (IsHeldDeviceList(path)) {
    WriteLog(6,
             "Config file %s: not written, it could not be read and only a device list saved on the device page "
             "takes its place",
             path.c_str());
    return false;
  }
  if (IsHeldDeviceStore(path)) {
    WriteLog(6, "Config file %s: not written, it names devices and the device list could not be read: kept as it is",
             path.c_str());
    return false;
  }
  return WriteFileWhole(path, data, size);
}

std::string ConfigFilePath(const char* fileName) { return GetModuleDir() + "Config\\" + fileName; }

ConfigFileStamp StampOfConfigFile(const std::string& path) {
  struct stat st {};
  if (::stat(paths::NativePath(path).c_str(), &st) != 0) return {};
  return StampOf(st);
}

namespace {

// Loads the document; when that fails, `writeDefault` puts the default document
// in the file's place (a file that cannot be parsed kept first as <file>.bad).
// With `root`, a document whose root element is otherwise named is of
// another kind; with `storeRoots` (and no `root`), one whose root is that of
// another of the program's files.
template <class WriteDefault>
bool LoadOrReplace(const std::string& path, TiXmlDocument& doc, WriteDefault writeDefault,
                   ConfigFileStamp* stamp = nullptr, const ConfigQuickRead& quickRead = nullptr,
                   ConfigFileProblem* problem = nullptr, const char* root = nullptr, bool storeRoots = false,
                   bool keepDamaged = false) {
  ConfigFileProblem ignored;
  ConfigFileProblem& found = problem != nullptr ? *problem : ignored;
  found = ConfigFileProblem{ConfigFileProblem::kNone, path, ""};
  LoadResult result = LoadDocument(path, doc, quickRead);
  // A document of another kind (another store's file in this one's place)
  // holds nothing of this store: it is kept aside as a damaged one is.
  bool otherKind = false;
  const char* rootFound = doc.RootElement() != nullptr ? doc.RootElement()->Value() : "";
  if (result.kind == LoadResult::Loaded && root != nullptr &&
      (doc.RootElement() == nullptr || std::strcmp(rootFound, root) != 0)) {
    WriteLog(6, "Config file %s holds <%s>, not <%s>: a file of another kind", path.c_str(), rootFound, root);
    result.kind = LoadResult::Malformed;
    otherKind = true;
  } else if (result.kind == LoadResult::Loaded && root == nullptr && storeRoots && IsProgramFileRoot(rootFound)) {
    WriteLog(6, "Config file %s holds <%s>, the content of another of the program's files", path.c_str(), rootFound);
    result.kind = LoadResult::Malformed;
    otherKind = true;
  }
  if (result.kind == LoadResult::Loaded) {
    if (stamp) *stamp = result.stamp;
    if (result.wasUtf8) {
      WriteLog(6, "Config file %s is UTF-8 with a byte-order mark: read as such, written back as GBK", path.c_str());
      SaveConfigXml(doc, path);
      if (stamp) *stamp = StampOfConfigFile(path);
    }
    return true;
  }
  if (result.kind == LoadResult::Unreadable) {
    // What it is: a folder, a pipe, a device ... or a file this user may not read.
    const fileapi::EntryKind entry = fileapi::KindOfNativeEntry(paths::NativePath(path));
    found.entry = entry == fileapi::EntryKind::kFile ? fileapi::EntryKind::kMissing : entry;
    WriteLog(6, "Config file %s cannot be read (%s): left as it is", path.c_str(),
             found.entry == fileapi::EntryKind::kMissing ? "no right to read it" : fileapi::EntryKindText(entry));
    found.kind = ConfigFileProblem::kUnreadable;
    return false;
  }
  if (result.kind != LoadResult::Missing) found.kind = ConfigFileProblem::kLeft;  // until a copy is safe
  // A copy put aside never replaces one put aside before: <file>.bad, .bad.2 ...
  std::string copy;
  if (result.kind == LoadResult::TooLarge) found.cause = ConfigFileProblem::kTooLarge;
  if (result.kind == LoadResult::TooLarge && keepDamaged) {
    WriteLog(6, "Config file %s is larger than any the program writes: left as it is", path.c_str());
    return false;
  }
  if (result.kind == LoadResult::TooLarge) {
    // Too large to be read or copied: the file itself is put aside.
    copy = fileapi::MoveAside(path);
    if (copy.empty()) {
      WriteLog(6, "Config file %s is larger than any the program writes and cannot be put aside: left as it is",
               path.c_str());
      return false;
    }
    WriteLog(6, "Config file %s is larger than any the program writes, kept as %s", path.c_str(), copy.c_str());
  }
  if (result.kind == LoadResult::Malformed) {
    // The default replaces the file only once its records are safe in the copy.
    std::string old;
    if (fileapi::ReadWhole(path, old)) copy = fileapi::KeepAside(path, old.data(), old.size());
    std::string why = otherKind ? "of another kind" : doc.ErrorDesc();
    if (otherKind) {
      found.cause = ConfigFileProblem::kOtherKind;
    } else {
      found.fault = result.fault;
      if (const std::string place = DescribePlace(result.fault); !place.empty()) why += ", first at " + place;
    }
    if (copy.empty()) {
      WriteLog(6, "Config file cannot be parsed (%s) and no copy of %s can be made: left as it is", why.c_str(),
               path.c_str());
      return false;
    }
    WriteLog(6, "Config file cannot be parsed (%s), kept as %s", why.c_str(), copy.c_str());
  }
  if (result.kind != LoadResult::Missing) {
    found.kind = ConfigFileProblem::kSetAside;
    found.copy = copy;
    if (keepDamaged) {
      WriteLog(6, "Config file %s: left in its place, its default is not written", path.c_str());
      found.leftInPlace = true;
      return false;
    }
  }
  writeDefault();
  return false;
}

}  // namespace

namespace {

// The default document: the text followed by zero bytes up to `blockSize`
// bytes, or (0) the text alone.
void WriteDefault(const std::string& path, const char* defaultText, size_t blockSize) {
  if (blockSize == 0) {
    WriteFileWhole(path, defaultText, std::strlen(defaultText));
    return;
  }
  std::vector<char> block(blockSize, '\0');
  std::strncpy(block.data(), defaultText, blockSize - 1);
  WriteFileWhole(path, block.data(), block.size());
}

}  // namespace

bool LoadConfigOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                              ConfigFileStamp* stamp, const ConfigQuickRead& quickRead, ConfigFileProblem* problem) {
  return LoadOrReplace(
      path, doc,
      [&] {
        std::vector<char> block(blockSize, '\0');
        std::strncpy(block.data(), defaultText, blockSize > 0 ? blockSize - 1 : 0);
        WriteFileWhole(path, block.data(), block.size());
      },
      stamp, quickRead, problem);
}

bool LoadConfigOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText) {
  return LoadOrReplace(path, doc, [&] { WriteDefault(path, defaultText, 0); });
}

namespace {

// A store's load (LoadStoreOrWriteDefault, LoadStoreOrKeepDamaged): what
// became of its file noted for the user.
bool LoadStore(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize, const char* root,
               ConfigFileStamp* stamp, const ConfigQuickRead& quickRead, ConfigFileProblem* problem, bool keepDamaged) {
  ConfigFileProblem found;
  const bool loaded = LoadOrReplace(
      path, doc, [&] { WriteDefault(path, defaultText, blockSize); }, stamp, quickRead, &found, root, true,
      keepDamaged);
  if (found.kind == ConfigFileProblem::kNone) NoteStoreRead(path);
  NoteStoreProblem(found);
  if (problem != nullptr) *problem = found;
  return loaded;
}

}  // namespace

bool LoadStoreOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                             const char* root, ConfigFileStamp* stamp, const ConfigQuickRead& quickRead,
                             ConfigFileProblem* problem) {
  return LoadStore(path, doc, defaultText, blockSize, root, stamp, quickRead, problem, false);
}

bool LoadStoreOrKeepDamaged(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                            const char* root, ConfigFileStamp* stamp, const ConfigQuickRead& quickRead,
                            ConfigFileProblem* problem) {
  return LoadStore(path, doc, defaultText, blockSize, root, stamp, quickRead, problem, true);
}

void RemoveCutOffWriteLeftovers() {
  const std::string program = GetModuleDir();
  for (const std::string& folder : {program + "Config\\", program + "MapData\\", program}) {
    for (const std::string& name : fileapi::RemoveStaleWriteTemporariesIn(folder)) {
      WriteLog(6, "AppInit: removed %s%s, left by a save that was cut off", folder.c_str(), name.c_str());
    }
  }
}

bool IsProgramFileRoot(const char* name) {
  // The roots the program writes its other XML files with.
  static constexpr const char* kRoots[] = {"DevInfo",    "UserInfo", "RecInfo", "RecoverInfo", "BroadcastList",
                                           "TVWallInfo", "VssList",  "DevList", "Forwarded"};
  for (const char* root : kRoots) {
    if (std::strcmp(root, name) == 0) return true;
  }
  return false;
}

bool LoadConfigDocument(const std::string& path, TiXmlDocument& doc) {
  return LoadDocument(path, doc).kind == LoadResult::Loaded;
}

bool LoadConfigForSave(const std::string& path, TiXmlDocument& doc, ConfigFileStamp* stamp) {
  const LoadResult result = LoadDocument(path, doc);
  if (result.kind == LoadResult::Loaded) {
    if (stamp) *stamp = result.stamp;
    return true;
  }
  WriteLog(static_cast<unsigned>(-2), "Failed to load file, %s", path.c_str());
  return false;
}

bool SaveConfigXml(const TiXmlDocument& doc, const std::string& path) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return WriteConfigFile(path, printer.CStr(), printer.Size());
}

bool SaveConfigText(const std::string& text, const std::string& path) {
  return WriteConfigFile(path, text.data(), text.size());
}

TiXmlElement* AppendTextElement(TiXmlNode* parent, const char* name, const char* text) {
  auto* element = new TiXmlElement(name);
  element->LinkEndChild(new TiXmlText(text ? text : ""));
  parent->LinkEndChild(element);
  return element;
}

TiXmlElement* AppendIntElement(TiXmlNode* parent, const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return AppendTextElement(parent, name, text);
}

int ElementInt(const TiXmlElement* element) { return std::atoi(GetNodeText(element)); }

bool IsElement(const TiXmlElement* element, const char* name) {
  return element && std::strcmp(element->Value(), name) == 0;
}
