#include "maker/findro/findro_log.h"

Q_LOGGING_CATEGORY(lcFindro, "vemo.findro", QtWarningMsg)
