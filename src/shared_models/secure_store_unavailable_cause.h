#pragma once

#include "shared_models/failure.h"

namespace korvane {

// The cause of a failure that comes from the system's credential store not answering,
// so that screens can say so rather than show a generic error.
class SecureStoreUnavailableCause final : public FailureCause {
public:
    explicit SecureStoreUnavailableCause(QString detail)
        : m_detail(std::move(detail))
    {
    }
    QString describe() const override { return m_detail; }

private:
    QString m_detail;
};

// An UnknownFailure with that cause; `detail` is the store's error text (keys, no values).
UnknownFailure secureStoreUnavailableFailure(const QString& detail);
bool isSecureStoreUnavailable(const Failure& failure);

} // namespace korvane
