#pragma once

#include <QLoggingCategory>

#include <exception>

namespace korvane {

class Failure;

// A Failure as it came; any other error is logged under `context` and becomes an
// UnknownFailure holding its text.
Failure quotasFailureOf(std::exception_ptr error, const char* context);

} // namespace korvane

Q_DECLARE_LOGGING_CATEGORY(lcQuotas)
