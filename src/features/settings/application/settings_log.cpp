/*
 * Defines the settings and help logging categories with their filter names.
 */
#include "features/settings/application/settings_log.h"

Q_LOGGING_CATEGORY(lcSettings, "korvane.settings")
Q_LOGGING_CATEGORY(lcHelp, "korvane.help")
