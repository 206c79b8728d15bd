/*
 * Builds the main window's environment from start-up globals: screen size, the login dialog's
 * password prompts, a splash-hiding callback and the application name.
 */
#include "app/main_window_env.h"

#include "app/login_dlg.h"
#include "app/vemo_app.h"
#include "ui/pages/splash_dlg.h"

MainWindowEnv MakeMainWindowEnv() {
  MainWindowEnv env;
  // Copied when called, so this must follow AppInit, which measures the screen; before it both
  // sizes are still 0.
  env.screenWidth = g_nScreenWidth;
  env.screenHeight = g_nScreenHeight;
  env.askExitPassword = &CLoginDlg::AskExitPassword;
  env.askUnlockPassword = &CLoginDlg::AskUnlockPassword;
  env.hideSplash = [] {
    if (g_pSplashDlg != nullptr) g_pSplashDlg->hide();
  };
  env.appProperty = kAppName;
  return env;
}
