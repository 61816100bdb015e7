#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// A 64-bit checksum of a block's bytes (four multiply-rotate lanes over 32-byte stripes,
// the way XXH64 mixes them), fed in pieces of any size. The scanner computes it beside the
// block's SHA-256, from the same bytes; the block read again to be sent is checked against
// it, which costs a tenth of hashing the block a second time. It tells a block changed by
// accident (the file written between the two reads), not one forged on purpose: the block
// is named by its SHA-256 alone.
class BlockChecksum {
public:
    BlockChecksum() { reset(); }

    void update(const std::uint8_t* data, std::size_t n);
    // The checksum of everything fed since the last reset; starts again.
    std::uint64_t finish();

    static std::uint64_t of(const char* data, std::size_t n);

private:
    void reset();

    std::uint64_t m_lanes[4] {};
    std::uint8_t m_stripe[32] {};
    std::size_t m_stripeUsed = 0;
    std::uint64_t m_total = 0;
};

} // namespace korvane
