/*
 * Turns a caught exception of unknown type into a shared cause holding displayable text.
 */
#include "features/auth/data/error_cause.h"

#include "features/auth/data/auth_flow_exception.h"

namespace korvane {

std::shared_ptr<const FailureCause> ErrorCause::of(std::exception_ptr error)
{
    try {
        // Rethrowing lets the handlers below sort the error by type; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const AuthFlowException& flow) {
        return std::make_shared<ErrorCause>(flow.toString());
    } catch (const std::exception& other) {
        return std::make_shared<ErrorCause>(QString::fromUtf8(other.what()));
    } catch (...) {
        return std::make_shared<ErrorCause>(QStringLiteral("Erreur inattendue"));
    }
}

} // namespace korvane
