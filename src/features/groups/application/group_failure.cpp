/*
 * Sorts a caught error by rethrowing it, so that the catch clauses can tell a Failure from other
 * errors, which are logged and converted.
 */
#include "features/groups/application/group_failure.h"

#include "features/groups/application/groups_log.h"
#include "services/network/failure_mapper.h"

namespace korvane {

Failure groupFailureOf(std::exception_ptr error, const char* context)
{
    try {
        // The pointer must not be null, since rethrowing a null exception_ptr is undefined
        // behaviour.
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        qCWarning(lcGroups) << context << other.what();
    } catch (...) {
        qCWarning(lcGroups) << context;
    }
    return failureFromException(error);
}

} // namespace korvane
