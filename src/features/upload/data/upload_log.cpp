/*
 * Defines the logging categories of the upload code, one name each.
 */
#include "features/upload/data/upload_log.h"

Q_LOGGING_CATEGORY(lcUpload, "korvane.upload")
Q_LOGGING_CATEGORY(lcFileLimits, "korvane.FileLimitsService")
