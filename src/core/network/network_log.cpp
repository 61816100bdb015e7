/*
 * Defines the Qt logging category under which network messages are filtered.
 */
#include "core/network/network_log.h"

Q_LOGGING_CATEGORY(lcNetwork, "korvane.network")
