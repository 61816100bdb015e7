/*
 * Defines the logging category that the sharing header declares, named korvane.sharing.
 */
#include "features/sharing/application/sharing_log.h"

namespace korvane {

Q_LOGGING_CATEGORY(lcSharing, "korvane.sharing")

} // namespace korvane
