/*
 * Defines the logging category used for warnings during the local data purge.
 */
#include "services/cleanup/cleanup_log.h"

Q_LOGGING_CATEGORY(lcCleanup, "korvane.cleanup")
