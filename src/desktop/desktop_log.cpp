/*
 * Defines the logging category that Qt's filter rules address as korvane.single_instance.
 */
#include "desktop/desktop_log.h"

Q_LOGGING_CATEGORY(lcSingleInstance, "korvane.single_instance")
