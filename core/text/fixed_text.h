// The bounded copies of GBK text into fixed fields live in platform/ (the
// outside libraries' stand-ins fill such fields too); the core includes them
// from here.
#pragma once

#include "platform/text/fixed_text.h"
