/*
 * Defines the logging category that carries the download queue's messages.
 */
#include "features/download/application/download_log.h"

Q_LOGGING_CATEGORY(lcDownload, "korvane.download")
