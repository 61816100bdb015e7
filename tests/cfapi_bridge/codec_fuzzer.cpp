// Feeds arbitrary bytes to every decoder of the standard codec: they must reject or accept, never
// read past the input or crash; what they accept must encode back to something they accept.
#include "embedder/standard_message_codec.h"
#include "embedder/standard_method_codec.h"

#include <cstdlib>

using namespace korvane::embedder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (auto value = StandardMessageCodec::decode(data, size)) {
        const auto encoded = StandardMessageCodec::encode(*value);
        auto again = StandardMessageCodec::decode(encoded.data(), encoded.size());
        if (!again || !(*again == *value))
            std::abort();
    }
    if (auto call = StandardMethodCodec::decodeMethodCall(data, size)) {
        const auto encoded = StandardMethodCodec::encodeMethodCall(*call);
        if (!StandardMethodCodec::decodeMethodCall(encoded.data(), encoded.size()))
            std::abort();
    }
    StandardMethodCodec::decodeEnvelope(data, size);
    return 0;
}
