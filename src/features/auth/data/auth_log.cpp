/*
 * Defines the logging category used for a failed remote sign-out.
 */
#include "features/auth/data/auth_log.h"

Q_LOGGING_CATEGORY(lcAuth, "korvane.auth")
