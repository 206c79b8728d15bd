/*
 * Rights are tested in a fixed order, so a user with both Record and Alarm opens the record
 * module.
 */
#include "shell/main_window/module_rights.h"

MainModule FirstModuleForRights(const int rights[7]) {
  if (rights[kRightSurPTZ]) return kModuleLive;
  if (rights[kRightRecord]) return kModuleRecord;
  if (rights[kRightAlarm]) return kModuleAlarm;
  if (rights[kRightUserManager]) return kModuleCfg;
  return kNoModule;
}
