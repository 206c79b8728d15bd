#include "records/search/rec_folder_tree.h"

#include "core/dev_info.h"
#include "core/disk_entry_name.h"
#include "core/fixed_text.h"
#include "core/former_names.h"
#include "core/key_history.h"
#include "platform/codepage.h"
#include "platform/paths.h"

std::string RecDeviceFolderName(const DevInfo& dev) {
  const std::string name =
      dev.DevType == kDevTypeNvr ? FixedText(dev.DevId) + "-" + FixedText(dev.DevName) : FixedText(dev.DevName);
  if (!IsRecFolderLevel(name)) return std::string();
  // A name longer than one folder entry holds (more than 85 Chinese
  // characters) gets a cut name of its own, so such a device still records.
  return FitEntryName(name, 0, name);
}

std::vector<RecDeviceFolder> RecDeviceFolders(const DevInfo& dev) {
  const int type = dev.DevType;
  const HistoryNameOf folderOf = [type](const DevKey& key) {
    DevInfo was;
    was.DevType = type;
    CopyFixedText(was.DevId, key.first.c_str());
    CopyFixedText(was.DevName, key.second.c_str());
    return RecDeviceFolderName(was);
  };
  std::vector<RecDeviceFolder> folders;
  for (const NamedHistory& history :
       HistoryOfRecord(DevKey{FixedText(dev.DevId), FixedText(dev.DevName)}, folderOf)) {
    for (const HistoryWindow& window : history.windows) {
      folders.push_back(RecDeviceFolder{history.name, window.to, window.from});
    }
  }
  return folders;
}

bool IsRecFolderLevel(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && !paths::HasSeparator(name);
}

fileapi::FolderHandle OpenRecTreeFolder(const std::string& storagePath, const std::vector<std::string>& levels) {
  for (const std::string& level : levels) {
    if (!IsRecFolderLevel(level)) return fileapi::FolderHandle();
  }
  if (storagePath.empty()) return fileapi::FolderHandle();
  fileapi::FolderHandle folder = fileapi::FolderHandle::Open(paths::ChildPath(storagePath, "Record"));
  for (const std::string& level : levels) {
    if (!folder.IsOpen()) break;
    folder = folder.Sub(codepage::GbkToUtf8(level));
  }
  return folder;
}

std::string RecDayFolder::Path() const {
  std::string path = paths::ChildPath(storagePath, "Record");
  for (const std::string& level : {deviceFolder, source, kind, std::to_string(year), std::to_string(month),
                                   std::to_string(day)}) {
    path.append("\\").append(level);
  }
  return path + "\\";
}

fileapi::FolderHandle RecDayFolder::Open() const {
  return OpenRecTreeFolder(storagePath, {deviceFolder, source, kind, std::to_string(year), std::to_string(month),
                                         std::to_string(day)});
}

fileapi::FolderHandle RecDayFolderWalk::Day(int year, int month, int day) {
  if (!kindOpened_) {
    kind_ = OpenRecTreeFolder(folder_.storagePath, {folder_.deviceFolder, folder_.source, folder_.kind});
    kindOpened_ = true;
  }
  if (year != year_) {
    yearFolder_ = kind_.Sub(std::to_string(year));  // a closed handle stays closed
    year_ = year;
    month_ = -1;
  }
  if (month != month_) {
    monthFolder_ = yearFolder_.Sub(std::to_string(month));
    month_ = month;
  }
  return monthFolder_.Sub(std::to_string(day));
}

int RecNameNumber(const std::string& name, size_t at) {
  int value = 0;
  for (size_t i = at; i < at + 2 && i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') break;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

int RecNameStartSecond(const std::string& name) {
  return RecNameNumber(name, 0) * 3600 + RecNameNumber(name, 2) * 60 + RecNameNumber(name, 4);
}

bool IsRecFileName(const std::string& name) { return name.ends_with(".avi"); }
