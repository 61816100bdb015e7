#pragma once

#include "embedder/encodable_value.h"

#include <string>

namespace korvane::embedder {

// A named method invoked over a channel with one argument value (usually a map).
struct MethodCall {
    std::string method;
    EncodableValue arguments;

    bool operator==(const MethodCall&) const = default;
};

} // namespace korvane::embedder
