/*
 * Turns a caught exception into a Failure for the cubits: one that already is a Failure is
 * returned without a log line, anything else is logged with the caller's context before
 * failureFromException maps it.
 */
#include "features/organizations/application/org_failure.h"

#include "features/organizations/application/organizations_log.h"
#include "services/network/failure_mapper.h"

namespace korvane {

Failure organizationFailureOf(std::exception_ptr error, const char* context)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        qCWarning(lcOrganizations) << context << other.what();
    } catch (...) {
        qCWarning(lcOrganizations) << context;
    }
    return failureFromException(error);
}

} // namespace korvane
