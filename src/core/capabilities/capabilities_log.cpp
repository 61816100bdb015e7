/*
 * Defines the logging category through which the messages of korvane.CapabilitiesService can be
 * filtered.
 */
#include "core/capabilities/capabilities_log.h"

Q_LOGGING_CATEGORY(lcCapabilities, "korvane.CapabilitiesService")
