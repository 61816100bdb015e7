#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

// Content-defined cut points (FastCDC with normalized chunking): a gear rolling hash
// over the bytes after the first MiB of a block, a stricter mask before the average
// size and a looser one after it, so that an edit in one place of a large file moves
// only the cuts around it.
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

    // The length of the next block of data[0, n): n itself when n is 1 MiB or less,
    // else just after the first byte at which the masked hash is zero, else
    // min(n, 8 MiB). A block is cut only with 8 MiB in view or the whole rest of the
    // file, so that the cuts never depend on how the file was read.
    static std::size_t nextCut(const std::uint8_t* data, std::size_t n);
};

} // namespace korvane
