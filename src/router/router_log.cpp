/*
 * Defines the logging category for the router's warnings, which can be filtered as
 * "korvane.router".
 */
#include "router/router_log.h"

Q_LOGGING_CATEGORY(lcRouter, "korvane.router")
