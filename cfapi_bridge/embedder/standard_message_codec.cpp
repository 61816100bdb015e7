/*
 * Converts an EncodableValue to bytes and back. Each value is a type byte followed by its content;
 * lists and maps write a count and then their elements through writeValue again, and readValue
 * mirrors this with its own recursion. The writer and the reader must therefore change together.
 * Reading treats the input as possibly malformed: a failure returns false with a reason, which
 * decode turns into an empty optional.
 */
#include "embedder/standard_message_codec.h"

#include "embedder/byte_reader.h"
#include "embedder/byte_writer.h"

namespace korvane::embedder {

namespace {

// The held type alone picks the type byte: an int64 holding 5 is written as Int64, not shortened
// to Int32, and so comes back as the same kind.
struct ValueWriter {
    ByteWriter& writer;

    void operator()(std::monostate) const { writer.writeByte(StandardMessageCodec::Null); }
    void operator()(bool value) const
    {
        writer.writeByte(value ? StandardMessageCodec::True : StandardMessageCodec::False);
    }
    void operator()(std::int32_t value) const
    {
        writer.writeByte(StandardMessageCodec::Int32);
        writer.writeInt32(value);
    }
    void operator()(std::int64_t value) const
    {
        writer.writeByte(StandardMessageCodec::Int64);
        writer.writeInt64(value);
    }
    void operator()(double value) const
    {
        writer.writeByte(StandardMessageCodec::Float64);
        // readValue aligns in the same way before it reads the number, so the padding must match
        // on both sides.
        writer.alignTo(8);
        writer.writeDouble(value);
    }
    void operator()(const std::string& value) const
    {
        writer.writeByte(StandardMessageCodec::String);
        writer.writeSize(value.size());
        writer.writeText(value);
    }
    void operator()(const std::vector<std::uint8_t>& value) const
    {
        writer.writeByte(StandardMessageCodec::Uint8List);
        writer.writeSize(value.size());
        writer.writeBytes(value.data(), value.size());
    }
    void operator()(const EncodableList& value) const
    {
        writer.writeByte(StandardMessageCodec::List);
        writer.writeSize(value.size());
        for (const auto& element : value)
            StandardMessageCodec::writeValue(writer, element);
    }
    void operator()(const EncodableMap& value) const
    {
        writer.writeByte(StandardMessageCodec::Map);
        writer.writeSize(value.size());
        // Entries go out in key order, so equal maps give the same bytes whatever order they were
        // filled in.
        for (const auto& [key, element] : value) {
            StandardMessageCodec::writeValue(writer, key);
            StandardMessageCodec::writeValue(writer, element);
        }
    }
};

// Returns false so that a failing branch can record its reason and leave in one statement.
bool fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}

} // namespace

void StandardMessageCodec::writeValue(ByteWriter& writer, const EncodableValue& value)
{
    std::visit(ValueWriter { writer }, value.variant());
}

std::vector<std::uint8_t> StandardMessageCodec::encode(const EncodableValue& value)
{
    ByteWriter writer;
    writeValue(writer, value);
    return writer.takeBytes();
}

// The value is assigned only after its content was read in full, so a failure leaves it as it was,
// although the reader may have moved on.
bool StandardMessageCodec::readValue(ByteReader& reader, EncodableValue& value, std::string& error, int depth)
{
    // A value at depth kMaxDepth is still read, but an element nested inside it fails; this bounds
    // the recursion.
    if (depth > kMaxDepth)
        return fail(error, "nesting too deep");
    std::uint8_t type = 0;
    if (!reader.readByte(type))
        return fail(error, "truncated: missing type");
    switch (type) {
    case Null:
        value = std::monostate {};
        return true;
    case True:
        value = true;
        return true;
    case False:
        value = false;
        return true;
    case Int32: {
        std::int32_t number = 0;
        if (!reader.readInt32(number))
            return fail(error, "truncated int32");
        value = number;
        return true;
    }
    case Int64: {
        std::int64_t number = 0;
        if (!reader.readInt64(number))
            return fail(error, "truncated int64");
        value = number;
        return true;
    }
    case Float64: {
        double number = 0;
        if (!reader.alignTo(8) || !reader.readDouble(number))
            return fail(error, "truncated float64");
        value = number;
        return true;
    }
    case String:
    case Uint8List: {
        std::size_t size = 0;
        const std::uint8_t* start = nullptr;
        if (!reader.readSize(size))
            return fail(error, "truncated size");
        // Yields a pointer and not a copy, so both branches below copy the bytes into the value.
        if (!reader.readSpan(size, start))
            return fail(error, "truncated content");
        if (type == String)
            value = std::string(reinterpret_cast<const char*>(start), size);
        else
            value = std::vector<std::uint8_t>(start, start + size);
        return true;
    }
    case List: {
        std::size_t count = 0;
        if (!reader.readSize(count))
            return fail(error, "truncated size");
        // Every element takes at least one byte: a larger count is a lie, checked before allocating.
        if (count > reader.remaining())
            return fail(error, "list longer than the message");
        EncodableList list;
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            EncodableValue element;
            // The nested call has already set the reason, so it is passed up unchanged.
            if (!readValue(reader, element, error, depth + 1))
                return false;
            list.push_back(std::move(element));
        }
        value = std::move(list);
        return true;
    }
    case Map: {
        std::size_t count = 0;
        if (!reader.readSize(count))
            return fail(error, "truncated size");
        // An entry takes at least two bytes, a type byte each for key and element: with 7 bytes
        // left, 3 entries pass and 4 fail. Dividing avoids the overflow that doubling count could
        // cause.
        if (count > reader.remaining() / 2)
            return fail(error, "map longer than the message");
        EncodableMap map;
        for (std::size_t i = 0; i < count; ++i) {
            EncodableValue key;
            EncodableValue element;
            if (!readValue(reader, key, error, depth + 1) || !readValue(reader, element, error, depth + 1))
                return false;
            // A repeated key keeps its last element, so the map can end up smaller than count.
            map.insert_or_assign(std::move(key), std::move(element));
        }
        value = std::move(map);
        return true;
    }
    default:
        return fail(error, "unknown type");
    }
}

std::optional<EncodableValue> StandardMessageCodec::decode(
    const std::uint8_t* data, std::size_t size, std::string* error)
{
    std::string reason;
    ByteReader reader(data, size);
    EncodableValue value;
    if (!readValue(reader, value, reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // One value has to fill the message exactly; leftover bytes reject it even though the value
    // itself was read.
    if (!reader.atEnd()) {
        if (error)
            *error = "trailing bytes";
        return std::nullopt;
    }
    return value;
}

} // namespace korvane::embedder
