/*
 * Defines the logging category that lets pinning messages be filtered by name.
 */
#include "features/pinning/application/pinning_log.h"

Q_LOGGING_CATEGORY(lcPinning, "korvane.pinning")
