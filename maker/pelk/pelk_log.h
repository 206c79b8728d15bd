// The relay library's log category, "vemo.pelk": refusals, dropped peers and
// protocol faults are warnings (shown by default); QT_LOGGING_RULES=
// "vemo.pelk.info=true" shows logins and sessions too. No password, digest or
// proof is ever logged, and a text that came from the network (a user name, a
// device key, a path) is logged through PrintableText (platform/text/printable_text.h).
#pragma once

#include <QLoggingCategory>

#include "platform/text/printable_text.h"

Q_DECLARE_LOGGING_CATEGORY(lcPelk)
