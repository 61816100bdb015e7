/*
 * Defines the logging category used for the organizations feature's warnings.
 */
#include "features/organizations/application/organizations_log.h"

Q_LOGGING_CATEGORY(lcOrganizations, "korvane.organizations")
