/*
 * Defines the logging category that listTrashed hands to its entry reader.
 */
#include "features/trash/data/trash_log.h"

Q_LOGGING_CATEGORY(lcTrash, "korvane.trash")
