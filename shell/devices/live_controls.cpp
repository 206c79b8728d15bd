/*
 * Storage for the three shared control pointers, null until created.
 */
#include "shell/devices/live_controls.h"

CGimbroCtrl* g_pGimbroCtrl = nullptr;
CGimbroEvents* g_pGimbroEvents = nullptr;
CStrevaCtrl* g_pStrevaCtrl = nullptr;
