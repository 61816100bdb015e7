#pragma once

#include "embedder/method_call.h"
#include "embedder/method_reply.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::embedder {

// Method calls and replies over the standard message codec: a call is the name string followed by
// the arguments; a success envelope is 0 followed by the value; an error envelope is 1 followed by
// code, message and details; an empty reply means not implemented.
class StandardMethodCodec {
public:
    static std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
    static std::optional<MethodCall> decodeMethodCall(
        const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

    static std::vector<std::uint8_t> encodeSuccessEnvelope(const EncodableValue& value);
    static std::vector<std::uint8_t> encodeErrorEnvelope(
        const std::string& code, const std::string& message, const EncodableValue& details);
    static std::optional<MethodReply> decodeEnvelope(
        const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
};

} // namespace korvane::embedder
