/*
 * Defines each logging category once; other sources log through the declarations.
 */
#include "app/app_log.h"

Q_LOGGING_CATEGORY(lcAppRoot, "korvane.AppRoot")
Q_LOGGING_CATEGORY(lcRootView, "korvane.AppRoot.view")
Q_LOGGING_CATEGORY(lcBackgroundSync, "korvane.background_sync")
