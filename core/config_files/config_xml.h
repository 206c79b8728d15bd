// The XML files of the program folder's "Config": loading, default documents,
// atomic saving and the element helpers the stores share.
//
// The files are GBK text declared "gb2312". They are parsed byte by byte (the
// GBK bytes pass through unchanged) and saved exactly as TinyXML prints a
// document, through a temporary file renamed over the old one, so a crash
// mid-write leaves the old file whole; the temporary such a crash leaves
// behind is removed at the file's next write. A file that starts with the UTF-8
// byte-order mark (as editors of other systems write it) is read as UTF-8, its
// texts turned into GBK. Only a regular file is read: anything else of the
// file's name (a folder) counts as a file that cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/file_api.h"
#include "platform/text/text_place.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// The program folder + "Config\\" + `fileName`.
std::string ConfigFilePath(const char* fileName);

// What tells one version of a file from another: which file it is, its size
// and the time of its last change. A missing file has the empty stamp.
struct ConfigFileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t changedNs = 0;
  bool operator==(const ConfigFileStamp&) const = default;
};

ConfigFileStamp StampOfConfigFile(const std::string& path);

// Loads the document for a reader. When the file is missing or cannot be parsed,
// the default document `defaultText` is written as a zero-filled block of
// `blockSize` bytes (the text followed by zero bytes) and false is returned, so
// the caller reads again. A file that cannot be parsed is first kept beside the
// new one as <file>.bad, or <file>.bad.2, .bad.3 ... when that name is taken
// (a copy never replaces an earlier one), so the records it held are not
// lost; when no copy can be written the file is left as it is (false). A
// file that exists but cannot be read is left alone (false). A UTF-8 file is
// written back in the program's form once it has been read.
// With `stamp`, the stamp of the file as it was read (and written back).
// With `quickRead`, a store reads the text of a GBK file first itself (LF line
// ends, zero bytes after it); when that returns true it has read what it needs
// and put the rest into the document, and the text is not parsed whole.
// With `problem`, what became of a file that was there and could not be used
// (a missing file is none: its default is simply written).
struct ConfigFileProblem {
  enum Kind {
    kNone,
    kUnreadable,  // a folder, a pipe, no right to read it: left as it is
    kSetAside,    // damaged or too large: kept as `copy`, the default in its place
    kLeft,        // damaged or too large, and no copy could be made: left as it is
    kPartlyRead,  // a record file of which some records could not be used: the rest was read, a copy kept as `copy`
  } kind = kNone;
  std::string path;
  std::string copy;
  int leftOut = 0;  // kPartlyRead: the records left out
  // kSetAside, kLeft: why the file could not be used, and for a damaged one
  // where its first fault is (no place where the reader could not tell it).
  enum Cause { kDamaged, kOtherKind, kTooLarge } cause = kDamaged;
  TextPlace fault{};
  // kSetAside of a store whose damaged file stays where it is (its copy made,
  // no default written in its place: LoadStoreOrKeepDamaged).
  bool leftInPlace = false;
  // For a file that cannot be read: what is there instead of a file (a
  // folder, a pipe, a device ...); kMissing when it is a file this user may not read.
  fileapi::EntryKind entry = fileapi::EntryKind::kMissing;
};
using ConfigQuickRead = std::function<bool(const std::string& text, TiXmlDocument& doc)>;
bool LoadConfigOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                              ConfigFileStamp* stamp = nullptr, const ConfigQuickRead& quickRead = nullptr,
                              ConfigFileProblem* problem = nullptr);
// The same for a default document written as its text alone (no zero bytes).
bool LoadConfigOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText);

// The load of a store whose trouble the user is told of (store_problems.h): as
// LoadConfigOrWriteDefault (`blockSize` 0: the default is written as its text
// alone), and a file whose root element is not named `root` is of another kind:
// it is kept aside and replaced as a damaged one is. A store that takes any
// root (`root` null) still takes no other of the program's files
// (IsProgramFileRoot). What became of a file that was there and could not be
// used is noted for the user; a file read is noted as read.
bool LoadStoreOrWriteDefault(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                             const char* root, ConfigFileStamp* stamp = nullptr,
                             const ConfigQuickRead& quickRead = nullptr, ConfigFileProblem* problem = nullptr);

// The same for a store whose file, when it is there and cannot be used, is
// not replaced by its default (the device list: an empty list in its place
// would be read at the next start as known to be empty). A damaged file is
// kept aside as a copy (fileapi::KeepAside: once, however often it is read)
// and left where it is (kSetAside with leftInPlace); one too large to be
// copied is left (kLeft). A missing file gets its default, as above.
bool LoadStoreOrKeepDamaged(const std::string& path, TiXmlDocument& doc, const char* defaultText, size_t blockSize,
                            const char* root, ConfigFileStamp* stamp = nullptr,
                            const ConfigQuickRead& quickRead = nullptr, ConfigFileProblem* problem = nullptr);

// Whether `name` is the root element of one of the program's XML files (the
// device list, accounts, record schemes, panes, broadcast list, TV wall, relay
// servers, relay devices, forwarded devices).
bool IsProgramFileRoot(const char* name);

// Loads the document in either form; false when the file is missing, cannot be
// read or cannot be parsed. Nothing is written.
bool LoadConfigDocument(const std::string& path, TiXmlDocument& doc);

// Loads the document for a writer; when it cannot be loaded, logs
// "Failed to load file, %s" (mask -2) and returns false: nothing is written.
bool LoadConfigForSave(const std::string& path, TiXmlDocument& doc, ConfigFileStamp* stamp = nullptr);

// Saves the document as TinyXML prints it (four-blank indent, "\n" line breaks).
bool SaveConfigXml(const TiXmlDocument& doc, const std::string& path);

// Saves a text that a store printed itself, the same way.
bool SaveConfigText(const std::string& text, const std::string& path);

// Writes a file of the program's own data whole (fileapi::WriteWhole). A save
// that was cut off (the program killed mid-write) leaves its temporary beside
// the file: this clears such leftovers of the file first (logged). A file that
// could not be read and was left as it is (store_problems.h), a file that
// names devices while the device list is unread, and the unread device list
// itself but for a list the operator agreed to (device_store_hold.h), is not
// written: false, logged once.
bool WriteProgramFile(const std::string& path, const void* data, size_t size);

// Removes what saves cut off by a kill left in the program's folders (the
// temporaries of "Config", "MapData" and the program folder itself: a start
// finds no write of its own going on there). Each removal is logged.
void RemoveCutOffWriteLeftovers();

// Appends <name>text</name> (an empty text gives <name></name>) / the decimal value.
TiXmlElement* AppendTextElement(TiXmlNode* parent, const char* name, const char* text);
TiXmlElement* AppendIntElement(TiXmlNode* parent, const char* name, int value);

// atoi of the element's text (0 for no text).
int ElementInt(const TiXmlElement* element);

// True when the element's name is exactly `name` (case-sensitive).
bool IsElement(const TiXmlElement* element, const char* name);
