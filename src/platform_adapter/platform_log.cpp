#include "platform_adapter/platform_log.h"

Q_LOGGING_CATEGORY(lcStorage, "korvane.storage")
