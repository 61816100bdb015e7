/*
 * Defines the logging categories once; the strings are their filter names.
 */
#include "features/collaboration/application/collaboration_log.h"

Q_LOGGING_CATEGORY(lcNotifications, "korvane.notifications")
Q_LOGGING_CATEGORY(lcActivity, "korvane.activity")
