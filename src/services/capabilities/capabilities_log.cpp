/*
 * Defines the logging category that the capabilities service writes its warnings to.
 */
#include "services/capabilities/capabilities_log.h"

Q_LOGGING_CATEGORY(lcCapabilities, "korvane.CapabilitiesService")
