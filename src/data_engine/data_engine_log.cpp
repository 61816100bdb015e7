/*
 * Defines the logging category under which the database code writes its warnings.
 */
#include "data_engine/data_engine_log.h"

Q_LOGGING_CATEGORY(lcDatabase, "korvane.database")
