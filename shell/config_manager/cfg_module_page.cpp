/*
 * Picks the page the configuration module opens on, from the current page and the login type.
 */
#include "shell/config_manager/cfg_module_page.h"

int CfgModulePageToOpen(int cfgPage, int loginType) {
  if (cfgPage < 0 || cfgPage > 5) return loginType != 0 ? 2 : 0;
  return cfgPage == 2 ? 2 : -1;
}
