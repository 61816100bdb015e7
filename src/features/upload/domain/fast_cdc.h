#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

// Content-defined cut points (FastCDC with normalized chunking): a gear rolling hash
// over the bytes after the first MiB of a block, a stricter mask before the average
// size and a looser one after it, so that an edit in one place of a large file moves
// only the cuts around it. A cut depends on the bytes before it alone, so a file is cut
// as it is read, whatever the sizes of its reads.
class FastCdc {
public:
    static constexpr std::size_t kMinSize = std::size_t(1) << 20; // 1 MiB
    static constexpr std::size_t kAverageSize = std::size_t(1) << 22; // 4 MiB
    static constexpr std::size_t kMaxSize = std::size_t(1) << 23; // 8 MiB
    static constexpr std::uint64_t kStrictMask = (std::uint64_t(1) << 23) - 1;
    static constexpr std::uint64_t kLooseMask = (std::uint64_t(1) << 21) - 1;
    // Hash values are reduced modulo 2^53.
    static constexpr std::uint64_t kHashModulus = std::uint64_t(1) << 53;

    // The 256 gear values: a linear congruential sequence modulo 2^53 from a fixed seed
    // (the seed itself is not an entry). Built once, on first use.
    static const std::array<std::uint64_t, 256>& gear();

    // Returned by blockEnd while the block goes on past the bytes it was given.
    static constexpr std::size_t kBlockGoesOn = std::size_t(-1);
    // Bytes before data that blockEnd may read: the hash at a byte depends on the bytes
    // of its block up to this many back, no further.
    static constexpr std::size_t kHashWindow = 23;

    // Cuts as the bytes of a file stream by: data[0, n) are the next bytes of the current
    // block, the first of them at position blockPosition of that block. Gives the length
    // of the prefix of data that ends the block (just after the first byte at which the
    // masked hash is zero, not before the first MiB, else at 8 MiB), or kBlockGoesOn. The
    // end of the file ends its last block. min(blockPosition, kHashWindow) bytes before
    // data must be readable: they are the block's.
    static std::size_t blockEnd(const std::uint8_t* data, std::size_t n, std::size_t blockPosition);
};

} // namespace korvane
