#pragma once

#include <QCoroTask>

namespace korvane {

// The platform's user verification (fingerprint or face). This platform offers none, so
// availability and verification both answer false; a platform with one overrides both.
class BiometricService {
public:
    virtual ~BiometricService() = default;
    virtual QCoro::Task<bool> isAvailable();
    virtual QCoro::Task<bool> authenticate();
};

} // namespace korvane
