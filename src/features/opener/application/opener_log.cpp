/*
 * Defines the two logging categories by the names that logging rules match.
 */
#include "features/opener/application/opener_log.h"

Q_LOGGING_CATEGORY(lcOpener, "korvane.opener")
Q_LOGGING_CATEGORY(lcWriteBack, "korvane.writeback")
