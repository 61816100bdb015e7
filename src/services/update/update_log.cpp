/*
 * Defines the logging category under which update checks report failures.
 */
#include "services/update/update_log.h"

Q_LOGGING_CATEGORY(lcUpdate, "korvane.update")
