#include "features/upload/data/block_scanner.h"

#include "features/upload/data/sha256_hex.h"
#include "features/upload/domain/fast_cdc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

// Room for a full view of 8 MiB, one read, and slack so that the unread tail is moved
// to the front only every couple of blocks rather than after each.
constexpr std::size_t kScanBufferSize = 3 * FastCdc::kMaxSize;

} // namespace

BlockScanner::BlockScanner()
    : m_buffer(new char[kScanBufferSize])
{
}

BlockScanner::~BlockScanner() = default;

char* BlockScanner::room()
{
    if (kScanBufferSize - m_end < kReadSize) {
        const std::size_t buffered = m_end - m_start;
        std::memmove(m_buffer.get(), m_buffer.get() + m_start, buffered);
        m_start = 0;
        m_end = buffered;
    }
    return m_buffer.get() + m_end;
}

void BlockScanner::commit(std::size_t n)
{
    m_end += std::min(n, kReadSize);
    while (m_end - m_start >= FastCdc::kMaxSize)
        cut();
}

void BlockScanner::finish()
{
    while (m_end > m_start)
        cut();
}

void BlockScanner::cut()
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(m_buffer.get() + m_start);
    const std::size_t length = FastCdc::nextCut(data, m_end - m_start);
    m_blocks.push_back(PreparedBlock { m_offset, qint64(length), sha256Hex(data, length) });
    m_start += length;
    m_offset += qint64(length);
}

} // namespace korvane
