/*
 * Answers false to both questions at once, without suspending or prompting.
 */
#include "features/security/data/biometric_service.h"

namespace korvane {

QCoro::Task<bool> BiometricService::isAvailable()
{
    co_return false;
}

QCoro::Task<bool> BiometricService::authenticate()
{
    co_return false;
}

} // namespace korvane
