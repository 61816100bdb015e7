/*
 * Defines the logging category under which the token storage writes its warnings.
 */
#include "core/storage/storage_log.h"

Q_LOGGING_CATEGORY(lcSecureTokenStorage, "korvane.secure_token_storage")
