#pragma once

#include "services/network/http_error.h"
#include "shared_models/failure.h"

#include <exception>

namespace korvane {

// Turns one error of the HTTP client into the matching Failure, with the server's
// message, error code and correlation id lifted from the response. Never throws; a
// malformed body only means no message, code or correlation id. The returned value
// keeps its kind: throw it as its own subclass with raise().
Failure mapDioExceptionToFailure(const HttpClientError& error);

// Any caught error as a Failure: a Failure passes through unchanged, an HTTP client
// error is mapped as above, anything else becomes an UnknownFailure holding its text
// ("Erreur inattendue" when it has none). Never throws.
Failure failureFromException(std::exception_ptr error);

// For a catch block in a remote data source: throws the current or given error as a
// Failure of its own kind (see failureFromException).
[[noreturn]] void rethrowAsFailure(std::exception_ptr error = std::current_exception());

} // namespace korvane
