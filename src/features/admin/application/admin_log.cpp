#include "features/admin/application/admin_log.h"

Q_LOGGING_CATEGORY(lcAdmin, "korvane.admin")
