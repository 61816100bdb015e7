#pragma once

#include "embedder/encodable_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::embedder {

class ByteReader;
class ByteWriter;

// The toolkit's standard binary codec for single values: one type byte per value, sizes as one byte
// below 254 (else 254 + 16 bits or 255 + 32 bits), little-endian numbers, a float64 aligned to 8
// bytes from the start of the whole message.
class StandardMessageCodec {
public:
    enum Type : std::uint8_t {
        Null = 0,
        True = 1,
        False = 2,
        Int32 = 3,
        Int64 = 4,
        Float64 = 6,
        String = 7,
        Uint8List = 8,
        List = 12,
        Map = 13,
    };

    // Deeper nesting is refused, so hostile input cannot exhaust the stack.
    static constexpr int kMaxDepth = 128;

    static std::vector<std::uint8_t> encode(const EncodableValue& value);
    static void writeValue(ByteWriter& writer, const EncodableValue& value);

    // Decodes one value that must fill the whole input; nullopt (and a reason) for anything malformed.
    static std::optional<EncodableValue> decode(
        const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    static bool readValue(ByteReader& reader, EncodableValue& value, std::string& error, int depth = 0);
};

} // namespace korvane::embedder
