/*
 * Sorts a caught exception by rethrowing it, so that the catch clauses can tell a Failure,
 * returned unlogged, from errors that are logged and then converted.
 */
#include "features/quotas/application/quotas_log.h"

#include "services/network/failure_mapper.h"
#include "shared_models/failure.h"

Q_LOGGING_CATEGORY(lcQuotas, "korvane.quotas")

namespace korvane {

Failure quotasFailureOf(std::exception_ptr error, const char* context)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        qCWarning(lcQuotas) << context << other.what();
    } catch (...) {
        qCWarning(lcQuotas) << context;
    }
    return failureFromException(error);
}

} // namespace korvane
