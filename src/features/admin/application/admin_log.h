#pragma once

#include "shared_models/failure.h"

#include <QLoggingCategory>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcAdmin)

namespace korvane {

// A caught error as a Failure for the administration holders: one of the family passes
// unchanged; anything else is logged under `context` and becomes an UnknownFailure
// with its text.
Failure adminFailureOf(std::exception_ptr error, const char* context);

} // namespace korvane
