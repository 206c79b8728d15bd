// The search control's log category, "vemo.findro": dropped answers, failed
// readings and changes are warnings or information; QT_LOGGING_RULES=
// "vemo.findro.info=true" shows the probes and the devices found too.
// Passwords are never logged.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFindro)
