/*
 * Decodes numbers, sizes and raw spans from a message by advancing one shared position. The
 * fixed-width reads go through readLittleEndian, which assembles the bytes in a 64-bit value that
 * the callers then narrow or reinterpret. A failed length check leaves the position where it was
 * before that step. Values must be read in the order they were written, since nothing here tags
 * them with a type.
 */
#include "embedder/byte_reader.h"

#include <bit>

namespace korvane::embedder {

bool ByteReader::readLittleEndian(std::uint64_t& value, std::size_t byteCount)
{
    if (remaining() < byteCount)
        return false;
    value = 0;
    // The first byte is the lowest: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234. Widening before the
    // shift keeps shifts of up to 56 bits valid.
    for (std::size_t i = 0; i < byteCount; ++i)
        value |= static_cast<std::uint64_t>(m_data[m_position + i]) << (8 * i);
    m_position += byteCount;
    return true;
}

bool ByteReader::readByte(std::uint8_t& value)
{
    std::uint64_t raw = 0;
    if (!readLittleEndian(raw, 1))
        return false;
    value = static_cast<std::uint8_t>(raw);
    return true;
}

bool ByteReader::readUint16(std::uint16_t& value)
{
    std::uint64_t raw = 0;
    if (!readLittleEndian(raw, 2))
        return false;
    value = static_cast<std::uint16_t>(raw);
    return true;
}

bool ByteReader::readUint32(std::uint32_t& value)
{
    std::uint64_t raw = 0;
    if (!readLittleEndian(raw, 4))
        return false;
    value = static_cast<std::uint32_t>(raw);
    return true;
}

bool ByteReader::readInt32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!readUint32(raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ByteReader::readInt64(std::int64_t& value)
{
    std::uint64_t raw = 0;
    if (!readLittleEndian(raw, 8))
        return false;
    value = static_cast<std::int64_t>(raw);
    return true;
}

bool ByteReader::readDouble(double& value)
{
    std::uint64_t raw = 0;
    if (!readLittleEndian(raw, 8))
        return false;
    value = std::bit_cast<double>(raw);
    return true;
}

bool ByteReader::readSpan(std::size_t size, const std::uint8_t*& start)
{
    if (remaining() < size)
        return false;
    // Nothing is copied, so the pointer is good only while the message buffer lives.
    start = m_data + m_position;
    m_position += size;
    return true;
}

bool ByteReader::readSize(std::size_t& size)
{
    std::uint8_t first = 0;
    if (!readByte(first))
        return false;
    if (first < 254) {
        size = first;
        return true;
    }
    // 254 announces a 16-bit size and 255 a 32-bit one: 254, 0x2C, 0x01 reads as 300.
    if (first == 254) {
        std::uint16_t wide = 0;
        if (!readUint16(wide))
            return false;
        size = wide;
        return true;
    }
    std::uint32_t wider = 0;
    if (!readUint32(wider))
        return false;
    size = wider;
    return true;
}

bool ByteReader::alignTo(std::size_t alignment)
{
    const std::size_t remainder = m_position % alignment;
    if (remainder == 0)
        return true;
    // At position 5 with alignment 8 the remainder is 5, so 3 bytes are skipped without looking at
    // them.
    const std::size_t padding = alignment - remainder;
    if (remaining() < padding)
        return false;
    m_position += padding;
    return true;
}

} // namespace korvane::embedder
