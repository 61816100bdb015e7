/*
 * Defines the Qt logging category under which session warnings are written.
 */
#include "features/security/application/security_log.h"

Q_LOGGING_CATEGORY(lcSecurity, "korvane.security")
