/*
 * Defines the logging category whose messages carry the name korvane.app.
 */
#include "core/common/common_log.h"

Q_LOGGING_CATEGORY(lcApp, "korvane.app")
