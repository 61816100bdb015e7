/*
 * Translates between method calls and the byte messages of a BinaryMessenger, in both directions.
 * Outgoing calls are encoded and their reply bytes decoded for the caller; incoming bytes are
 * decoded and passed to the handler with a result object that owns the reply. The messenger is
 * borrowed and must still exist when a channel with a handler is destroyed.
 */
#include "embedder/method_channel.h"

#include "embedder/channel_method_result.h"
#include "embedder/standard_method_codec.h"

namespace korvane::embedder {

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    // The handler usually captures its owner, which is going away with this channel.
    if (m_handlerSet)
        m_messenger->setMessageHandler(m_name, nullptr);
}

void MethodChannel::invokeMethod(
    const std::string& method, const EncodableValue& arguments, MethodReplyHandler onReply) const
{
    // These bytes die when this method returns, so the messenger must use or copy them within
    // send.
    const auto message = StandardMethodCodec::encodeMethodCall(MethodCall { method, arguments });
    BinaryReply reply;
    if (onReply) {
        reply = [onReply = std::move(onReply)](const std::uint8_t* data, std::size_t size) {
            std::string error;
            auto decoded = StandardMethodCodec::decodeEnvelope(data, size, &error);
            if (!decoded) {
                MethodReply malformed;
                malformed.kind = MethodReply::Kind::Error;
                malformed.errorCode = "MALFORMED_REPLY";
                malformed.errorMessage = error;
                onReply(malformed);
                return;
            }
            onReply(*decoded);
        };
    }
    m_messenger->send(m_name, message.data(), message.size(), std::move(reply));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    // Lets the destructor skip the removal when this channel set no handler, which spares one
    // installed by another channel of the same name.
    m_handlerSet = static_cast<bool>(handler);
    if (!handler) {
        m_messenger->setMessageHandler(m_name, nullptr);
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const std::uint8_t* message, std::size_t size, BinaryReply reply) {
            // Takes over the reply before decoding, so a malformed call and the handler answer
            // through the same object.
            auto result = std::make_unique<ChannelMethodResult>(std::move(reply));
            std::string error;
            const auto call = StandardMethodCodec::decodeMethodCall(message, size, &error);
            if (!call) {
                result->error("MALFORMED_CALL", error);
                return;
            }
            handler(*call, std::move(result));
        });
}

} // namespace korvane::embedder
