/*
 * Encodes values by appending them to a growing byte vector, in the layout ByteReader decodes.
 * Multi-byte numbers pass through writeLittleEndian as unsigned bit patterns, lowest byte first.
 * Calls must follow the order of the reads, with alignTo wherever the reader aligns too.
 */
#include "embedder/byte_writer.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace korvane::embedder {

void ByteWriter::writeLittleEndian(std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::writeUint16(std::uint16_t value)
{
    writeLittleEndian(value, 2);
}

void ByteWriter::writeUint32(std::uint32_t value)
{
    writeLittleEndian(value, 4);
}

void ByteWriter::writeInt32(std::int32_t value)
{
    writeLittleEndian(static_cast<std::uint32_t>(value), 4);
}

void ByteWriter::writeInt64(std::int64_t value)
{
    writeLittleEndian(static_cast<std::uint64_t>(value), 8);
}

void ByteWriter::writeDouble(double value)
{
    writeLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void ByteWriter::writeBytes(const std::uint8_t* data, std::size_t size)
{
    if (size > 0)
        m_bytes.insert(m_bytes.end(), data, data + size);
}

void ByteWriter::writeText(std::string_view text)
{
    writeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void ByteWriter::writeSize(std::size_t size)
{
    // 254 and 255 are markers, so a size of 254 already takes the longer form: 254, 0xFE, 0x00.
    if (size < 254) {
        writeByte(static_cast<std::uint8_t>(size));
    } else if (size <= 0xFFFF) {
        writeByte(254);
        writeUint16(static_cast<std::uint16_t>(size));
    } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
        writeByte(255);
        writeUint32(static_cast<std::uint32_t>(size));
    } else {
        throw std::length_error("value too large for the standard codec");
    }
}

void ByteWriter::alignTo(std::size_t alignment)
{
    const std::size_t remainder = m_bytes.size() % alignment;
    // With 13 bytes and alignment 8 the remainder is 5, so the buffer grows to 13 + 8 - 5 = 16,
    // padded with zeros.
    if (remainder != 0)
        m_bytes.resize(m_bytes.size() + alignment - remainder, 0);
}

} // namespace korvane::embedder
