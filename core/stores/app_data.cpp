/*
 * Defines the one lock that guards the shared device and record-scheme lists.
 */
#include "core/stores/app_data.h"

CRITICAL_SECTION g_csAppData;
