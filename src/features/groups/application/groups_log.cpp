/*
 * Defines the logging category that the group code's warnings go to.
 */
#include "features/groups/application/groups_log.h"

Q_LOGGING_CATEGORY(lcGroups, "korvane.groups")
