/*
 * Packs the calls and replies of a method channel into byte vectors and unpacks them again,
 * leaving the layout of single values to StandardMessageCodec. One ByteWriter or ByteReader serves
 * a whole message, because the 8-byte alignment of a float64 counts from the first byte of the
 * message, envelope flag included. Decoding is strict: a value of the wrong kind, an unknown flag
 * or a leftover byte yields nullopt and a reason.
 */
#include "embedder/standard_method_codec.h"

#include "embedder/byte_reader.h"
#include "embedder/byte_writer.h"
#include "embedder/standard_message_codec.h"

namespace korvane::embedder {

namespace {

// Lets a decoder fail in one return statement; the caller names T because no argument lets it be
// deduced. A null `error` just drops the reason.
template <typename T> std::optional<T> malformed(std::string* error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    ByteWriter writer;
    // Name first, the order decodeMethodCall reads: "isSupported" with null arguments gives 7, 11,
    // the 11 characters and 0, 14 bytes in all.
    StandardMessageCodec::writeValue(writer, call.method);
    StandardMessageCodec::writeValue(writer, call.arguments);
    return writer.takeBytes();
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(
    const std::uint8_t* data, std::size_t size, std::string* error)
{
    ByteReader reader(data, size);
    std::string reason;
    EncodableValue name;
    if (!StandardMessageCodec::readValue(reader, name, reason))
        return malformed<MethodCall>(error, "method name: " + reason);
    const auto* method = name.getIf<std::string>();
    if (!method)
        return malformed<MethodCall>(error, "method name is not a string");
    // Copies the name out, since `method` points into the local `name`.
    MethodCall call { *method, {} };
    if (!StandardMessageCodec::readValue(reader, call.arguments, reason))
        return malformed<MethodCall>(error, "arguments: " + reason);
    if (!reader.atEnd())
        return malformed<MethodCall>(error, "trailing bytes");
    return call;
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value)
{
    ByteWriter writer;
    // The flag shifts what follows: for a float64 the type byte lands at offset 1 and the number
    // is padded to offset 8, 16 bytes in all.
    writer.writeByte(0);
    StandardMessageCodec::writeValue(writer, value);
    return writer.takeBytes();
}

std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(
    const std::string& code, const std::string& message, const EncodableValue& details)
{
    ByteWriter writer;
    writer.writeByte(1);
    StandardMessageCodec::writeValue(writer, code);
    StandardMessageCodec::writeValue(writer, message);
    StandardMessageCodec::writeValue(writer, details);
    return writer.takeBytes();
}

std::optional<MethodReply> StandardMethodCodec::decodeEnvelope(
    const std::uint8_t* data, std::size_t size, std::string* error)
{
    MethodReply reply;
    // Must come before the flag is read; it also guarantees that readByte below has a byte to
    // take.
    if (size == 0)
        return reply;
    ByteReader reader(data, size);
    std::uint8_t flag = 0;
    reader.readByte(flag);
    std::string reason;
    if (flag == 0) {
        reply.kind = MethodReply::Kind::Success;
        if (!StandardMessageCodec::readValue(reader, reply.value, reason))
            return malformed<MethodReply>(error, "result: " + reason);
    } else if (flag == 1) {
        reply.kind = MethodReply::Kind::Error;
        EncodableValue code;
        EncodableValue message;
        if (!StandardMessageCodec::readValue(reader, code, reason)
            || !StandardMessageCodec::readValue(reader, message, reason)
            || !StandardMessageCodec::readValue(reader, reply.errorDetails, reason))
            return malformed<MethodReply>(error, "error envelope: " + reason);
        const auto* codeText = code.getIf<std::string>();
        const auto* messageText = message.getIf<std::string>();
        // A null message is accepted and becomes "", whereas the code must be a string.
        if (!codeText || (!messageText && !message.isNull()))
            return malformed<MethodReply>(error, "error envelope: code or message of the wrong kind");
        reply.errorCode = *codeText;
        reply.errorMessage = messageText ? *messageText : std::string();
    } else {
        return malformed<MethodReply>(error, "unknown envelope");
    }
    if (!reader.atEnd())
        return malformed<MethodReply>(error, "trailing bytes");
    return reply;
}

} // namespace korvane::embedder
