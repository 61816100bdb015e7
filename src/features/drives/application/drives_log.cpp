/*
 * Defines the logging category for warnings about switching workspaces.
 */
#include "features/drives/application/drives_log.h"

Q_LOGGING_CATEGORY(lcWorkspaceContext, "korvane.workspace_context")
