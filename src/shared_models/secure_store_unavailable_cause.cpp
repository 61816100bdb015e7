/*
 * Attaches a typed cause to a failure and later finds it by that type, whatever the texts say.
 */
#include "shared_models/secure_store_unavailable_cause.h"

#include <memory>

namespace korvane {

UnknownFailure secureStoreUnavailableFailure(const QString& detail)
{
    return UnknownFailure(QStringLiteral("Le trousseau de cles du systeme ne repond pas"),
        FailureDetails { std::make_shared<SecureStoreUnavailableCause>(detail), std::nullopt });
}

bool isSecureStoreUnavailable(const Failure& failure)
{
    // dynamic_cast accepts a null pointer, so a null cause gives false.
    return dynamic_cast<const SecureStoreUnavailableCause*>(failure.cause().get()) != nullptr;
}

} // namespace korvane
