#pragma once

#include "core/common/sha256_stream.h"
#include "features/upload/data/block_checksum.h"

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

// One content-defined block of a file, the SHA-256 of its bytes (its name) and their
// BlockChecksum (what the block read again to be sent is checked against).
struct PreparedBlock {
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray sha256; // 64 lower-case hexadecimal characters
    quint64 checksum = BlockChecksum::of(nullptr, 0);

    bool operator==(const PreparedBlock&) const = default;
};

// Cuts a file into blocks (FastCdc) and hashes each one as its bytes are read, in one
// pass over one buffer: the caller reads the file into room() and reports how much with
// commit(). A cut depends only on the bytes before it, so the blocks do not depend on
// the sizes of the reads, and nothing of a block is kept once it has gone by: the
// scanner holds one read and a few bytes of the one before. Not thread-safe, meant for
// one worker thread.
class BlockScanner {
public:
    // Small enough that a read is still in the processor's cache when it is cut and
    // hashed; a quarter of a MiB read from the disk at once costs nothing more.
    static constexpr std::size_t kReadSize = std::size_t(256) << 10;

    BlockScanner();
    ~BlockScanner();
    BlockScanner(const BlockScanner&) = delete;
    BlockScanner& operator=(const BlockScanner&) = delete;

    // Where the next read goes: kReadSize bytes.
    char* room();
    // Takes n bytes read into room() (at most kReadSize), cutting and hashing them.
    void commit(std::size_t n);
    // The file is read: what remains is its last block.
    void finish();

    qint64 bytesSeen() const { return m_offset; }
    const std::vector<PreparedBlock>& blocks() const { return m_blocks; }
    std::vector<PreparedBlock> takeBlocks() { return std::move(m_blocks); }

private:
    void endBlock(qint64 end);
    void keepHistory(std::size_t n);

    std::unique_ptr<char[]> m_buffer; // history, then room() for one read
    std::size_t m_history = 0; // bytes of earlier reads kept just before room()
    qint64 m_offset = 0; // file offset of the next byte read
    qint64 m_blockStart = 0; // file offset of the current block
    Sha256Stream m_sha256; // of the current block's bytes so far
    BlockChecksum m_checksum; // the same
    std::vector<PreparedBlock> m_blocks;
};

} // namespace korvane
