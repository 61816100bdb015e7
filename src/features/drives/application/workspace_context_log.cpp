/*
 * Defines a logging category that filter rules address as korvane.workspace_context.
 */
#include "features/drives/application/workspace_context_log.h"

Q_LOGGING_CATEGORY(lcWorkspaceContext, "korvane.workspace_context")
