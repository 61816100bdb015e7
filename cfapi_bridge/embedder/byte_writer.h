#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane::embedder {

// Appends little-endian values to one message buffer; alignment is counted from the buffer's start,
// which is the start of the whole message.
class ByteWriter {
public:
    void writeByte(std::uint8_t value) { m_bytes.push_back(value); }
    void writeUint16(std::uint16_t value);
    void writeUint32(std::uint32_t value);
    void writeInt32(std::int32_t value);
    void writeInt64(std::int64_t value);
    void writeDouble(double value);
    void writeBytes(const std::uint8_t* data, std::size_t size);
    void writeText(std::string_view text);
    // Size prefix: one byte below 254, 254 + 16 bits, or 255 + 32 bits.
    void writeSize(std::size_t size);
    void alignTo(std::size_t alignment);

    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    std::vector<std::uint8_t> takeBytes() { return std::move(m_bytes); }

private:
    void writeLittleEndian(std::uint64_t value, int byteCount);

    std::vector<std::uint8_t> m_bytes;
};

} // namespace korvane::embedder
