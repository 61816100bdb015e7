/*
 * Defines the logging category the file manager code reports under.
 */
#include "services/explorer/explorer_log.h"

Q_LOGGING_CATEGORY(lcExplorer, "korvane.explorer")
