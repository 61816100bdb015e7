#include "features/upload/data/block_scanner.h"

#include "features/upload/domain/fast_cdc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

// Kept before each read: the cut points of its first bytes look this far back.
constexpr std::size_t kScanHistory = 64;
static_assert(kScanHistory >= FastCdc::kHashWindow);
constexpr std::size_t kScanStretch = std::size_t(64) << 10;

} // namespace

BlockScanner::BlockScanner()
    : m_buffer(new char[kScanHistory + kReadSize])
{
}

BlockScanner::~BlockScanner() = default;

char* BlockScanner::room()
{
    return m_buffer.get() + kScanHistory;
}

void BlockScanner::commit(std::size_t n)
{
    n = std::min(n, kReadSize);
    const auto* data = reinterpret_cast<const std::uint8_t*>(room());
    std::size_t done = 0;
    while (done < n) {
        // Cut and hash a stretch small enough to stay in the processor's cache between the
        // two passes.
        const std::size_t stretch = std::min(n - done, kScanStretch);
        const auto position = std::size_t(m_offset + qint64(done) - m_blockStart);
        const std::size_t length = FastCdc::blockEnd(data + done, stretch, position);
        if (length == FastCdc::kBlockGoesOn) {
            m_sha256.update(data + done, stretch);
            m_checksum.update(data + done, stretch);
            done += stretch;
            continue;
        }
        m_sha256.update(data + done, length);
        m_checksum.update(data + done, length);
        done += length;
        endBlock(m_offset + qint64(done));
    }
    keepHistory(n);
    m_offset += qint64(n);
}

void BlockScanner::finish()
{
    if (m_offset > m_blockStart)
        endBlock(m_offset);
}

void BlockScanner::endBlock(qint64 end)
{
    m_blocks.push_back(PreparedBlock { m_blockStart, end - m_blockStart, m_sha256.finishHex(), m_checksum.finish() });
    m_blockStart = end;
}

void BlockScanner::keepHistory(std::size_t n)
{
    // The history and the read lie end to end: their last bytes become the history.
    const std::size_t kept = std::min(kScanHistory, m_history + n);
    std::memmove(room() - kept, room() + n - kept, kept);
    m_history = kept;
}

} // namespace korvane
