/*
 * Defines the logging category under which network messages are written.
 */
#include "services/network/network_log.h"

Q_LOGGING_CATEGORY(lcNetwork, "korvane.network")
