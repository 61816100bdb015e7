/*
 * Defines the logging category lcE2ee, whose messages are filtered by the name korvane.e2ee.
 */
#include "features/e2ee/application/e2ee_log.h"

Q_LOGGING_CATEGORY(lcE2ee, "korvane.e2ee")
