// A program folder of its own for a fuzz target that reads and writes the
// program's files: one temporary folder for the whole run, with the drives,
// the configuration home and the registry inside it. The program's logging
// categories are quieted: a run would spend its time writing what it refuses.
#pragma once

#include <QLoggingCategory>

#include "common/temp_folder.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"

inline TempFolder& FuzzProgramFolder() {
  static TempFolder folder;
  return folder;
}

// For LLVMFuzzerInitialize.
inline void UseFuzzProgramFolder() {
  QLoggingCategory::setFilterRules(QStringLiteral("vemo.*=false"));
  const TempFolder& folder = FuzzProgramFolder();
  paths::SetProgramFolder(folder.Path());
  paths::SetDriveRoot(folder.Path() + "drives");
  paths::SetConfigHome(folder.Path() + "xdg");
  regstore::SetFilePath(folder.File("registry.ini"));
}
