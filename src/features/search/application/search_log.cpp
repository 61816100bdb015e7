/*
 * Defines the logging category shared by the search code, named "korvane.search".
 */
#include "features/search/application/search_log.h"

Q_LOGGING_CATEGORY(lcSearch, "korvane.search")
