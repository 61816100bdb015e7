/*
 * Turns the outcome a call handler reports into reply bytes: success and error become codec
 * envelopes, while not-implemented goes out as an empty reply without one.
 */
#include "embedder/channel_method_result.h"

#include "embedder/standard_method_codec.h"

namespace korvane::embedder {

ChannelMethodResult::~ChannelMethodResult()
{
    // Has no effect once an answer was claimed; the base destructor could not do this, as these
    // overrides are gone by then.
    notImplemented();
}

void ChannelMethodResult::successInternal(const EncodableValue& value)
{
    const auto bytes = StandardMethodCodec::encodeSuccessEnvelope(value);
    if (m_reply)
        m_reply(bytes.data(), bytes.size());
}

void ChannelMethodResult::errorInternal(
    const std::string& code, const std::string& message, const EncodableValue& details)
{
    const auto bytes = StandardMethodCodec::encodeErrorEnvelope(code, message, details);
    if (m_reply)
        m_reply(bytes.data(), bytes.size());
}

void ChannelMethodResult::notImplementedInternal()
{
    if (m_reply)
        m_reply(nullptr, 0);
}

} // namespace korvane::embedder
