#pragma once

#include "shared_models/failure.h"

namespace korvane {

// Keeps the text form of an error that is not a Failure as the cause of the Failure
// that replaces it.
class ErrorCause final : public FailureCause {
public:
    explicit ErrorCause(QString text) : m_text(std::move(text)) {}
    QString describe() const override { return m_text; }

private:
    QString m_text;
};

} // namespace korvane
