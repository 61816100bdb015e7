/*
 * Sorts a caught error by rethrowing it: a Failure is returned as it is, while others are logged,
 * then converted.
 */
#include "features/admin/application/admin_log.h"

#include "services/network/failure_mapper.h"
#include "shared_models/failure.h"

Q_LOGGING_CATEGORY(lcAdmin, "korvane.admin")

namespace korvane {

Failure adminFailureOf(std::exception_ptr error, const char* context)
{
    try {
        // The pointer must not be null; rethrowing is how its type is found.
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        qCWarning(lcAdmin) << context << other.what();
    } catch (...) {
        qCWarning(lcAdmin) << context;
    }
    return failureFromException(error);
}

} // namespace korvane
