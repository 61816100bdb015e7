#pragma once

#include "shared_models/failure.h"

namespace korvane {

// The cause of a failure that comes from an answer of the authentication service that
// could not be used (a token with a line break or a control character, a member of the
// wrong type, an empty body): the service is at fault, not what the user typed.
class InvalidAuthAnswerCause final : public FailureCause {
public:
    explicit InvalidAuthAnswerCause(QString detail)
        : m_detail(std::move(detail))
    {
    }
    QString describe() const override { return m_detail; }

private:
    QString m_detail;
};

// An UnknownFailure with that cause; `detail` names what was wrong (member names, never
// their values, which may be tokens).
UnknownFailure invalidAuthAnswerFailure(const QString& detail);
bool isInvalidAuthAnswer(const Failure& failure);

} // namespace korvane
