#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane::embedder {

// Reads little-endian values from one message; every read checks the remaining length first and
// reports false instead of reading past the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool readByte(std::uint8_t& value);
    bool readUint16(std::uint16_t& value);
    bool readUint32(std::uint32_t& value);
    bool readInt32(std::int32_t& value);
    bool readInt64(std::int64_t& value);
    bool readDouble(double& value);
    // Points at the next `size` bytes and skips them.
    bool readSpan(std::size_t size, const std::uint8_t*& start);
    bool readSize(std::size_t& size);
    bool alignTo(std::size_t alignment);

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_size - m_position; }
    bool atEnd() const { return m_position == m_size; }

private:
    bool readLittleEndian(std::uint64_t& value, std::size_t byteCount);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace korvane::embedder
