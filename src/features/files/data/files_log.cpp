/*
 * Defines the logging category under which unreadable entries and restarted downloads are logged.
 */
#include "features/files/data/files_log.h"

Q_LOGGING_CATEGORY(lcFiles, "korvane.files")
