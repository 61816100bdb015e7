/*
 * Defines the logging category that Qt's filter rules know as korvane.sync.
 */
#include "features/sync/domain/sync_log.h"

Q_LOGGING_CATEGORY(lcLocalSync, "korvane.sync")
