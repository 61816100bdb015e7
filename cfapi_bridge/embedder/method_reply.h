#pragma once

#include "embedder/encodable_value.h"

#include <string>

namespace korvane::embedder {

// The answer to one method call as the caller receives it.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    EncodableValue value;
    std::string errorCode;
    std::string errorMessage;
    EncodableValue errorDetails;

    bool operator==(const MethodReply&) const = default;
};

} // namespace korvane::embedder
