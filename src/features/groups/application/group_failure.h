#pragma once

#include "shared_models/failure.h"

#include <exception>

namespace korvane {

// A caught error as a Failure for the group holders: one of the family passes
// unchanged; anything else is logged with `context` and becomes an UnknownFailure with
// its text.
Failure groupFailureOf(std::exception_ptr error, const char* context);

} // namespace korvane
