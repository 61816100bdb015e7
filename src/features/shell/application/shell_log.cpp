/*
 * Defines the lcShell logging category, which Qt's filter rules address as "korvane.shell".
 */
#include "features/shell/application/shell_log.h"

Q_LOGGING_CATEGORY(lcShell, "korvane.shell")
