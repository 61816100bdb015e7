#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

// One content-defined block of a file and the SHA-256 of its bytes.
struct PreparedBlock {
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray sha256; // 64 lower-case hexadecimal characters

    bool operator==(const PreparedBlock&) const = default;
};

// Cuts a file into blocks (FastCdc) and hashes each one as its bytes are read, from one
// buffer: the caller reads the file into room() and reports how much with commit(). A
// cut is taken only with 8 MiB buffered or at the end, so the blocks do not depend on
// the sizes of the reads. Holds a little more than 8 MiB plus one read; not thread-safe,
// meant for one worker thread.
class BlockScanner {
public:
    static constexpr std::size_t kReadSize = std::size_t(1) << 20;

    BlockScanner();
    ~BlockScanner();
    BlockScanner(const BlockScanner&) = delete;
    BlockScanner& operator=(const BlockScanner&) = delete;

    // Where the next read goes: kReadSize bytes.
    char* room();
    // Takes n bytes read into room() (at most kReadSize) and cuts while enough is buffered.
    void commit(std::size_t n);
    // The file is read: cuts what remains.
    void finish();

    qint64 bytesSeen() const { return m_offset + qint64(m_end - m_start); }
    const std::vector<PreparedBlock>& blocks() const { return m_blocks; }
    std::vector<PreparedBlock> takeBlocks() { return std::move(m_blocks); }

private:
    void cut();

    std::unique_ptr<char[]> m_buffer;
    std::size_t m_start = 0; // first buffered byte
    std::size_t m_end = 0; // one past the last buffered byte
    qint64 m_offset = 0; // file offset of m_start
    std::vector<PreparedBlock> m_blocks;
};

} // namespace korvane
