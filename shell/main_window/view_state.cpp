/*
 * Defines the view globals at start: live video, no configuration page, channels shown.
 */
#include "shell/main_window/view_state.h"

int g_nCurModule = 0;
int g_nCfgPage = -1;
int g_bShowChannels = 1;
