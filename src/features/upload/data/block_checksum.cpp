/*
 * Computes a 64-bit checksum over bytes that arrive in pieces. Whole 32-byte stripes go straight
 * into four lanes, and an incomplete one waits in m_stripe for the next piece, so the result does
 * not depend on how the input was divided. Finishing folds the lanes, the total length and the
 * waiting bytes into one value, then resets the object for the next block.
 */
#include "features/upload/data/block_checksum.h"

#include <cstring>

namespace korvane {

namespace {

constexpr std::uint64_t kPrime1 = 11400714785074694791ULL;
constexpr std::uint64_t kPrime2 = 14029467366897019727ULL;
constexpr std::uint64_t kPrime3 = 1609587929392839161ULL;
constexpr std::uint64_t kPrime4 = 9650029242287828579ULL;
constexpr std::uint64_t kPrime5 = 2870177450012600261ULL;

inline std::uint64_t rotateLeft(std::uint64_t value, int bits)
{
    // bits must stay between 1 and 63: at 0 the right shift would be by 64, which is undefined.
    return (value << bits) | (value >> (64 - bits));
}

inline std::uint64_t read64(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    // Copied rather than cast, since the address may be unaligned. The value follows the machine's
    // byte order.
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline std::uint32_t read32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline std::uint64_t mixLane(std::uint64_t lane, std::uint64_t input)
{
    lane += input * kPrime2;
    return rotateLeft(lane, 31) * kPrime1;
}

inline void mixStripe(std::uint64_t (&lanes)[4], const std::uint8_t* stripe)
{
    lanes[0] = mixLane(lanes[0], read64(stripe));
    lanes[1] = mixLane(lanes[1], read64(stripe + 8));
    lanes[2] = mixLane(lanes[2], read64(stripe + 16));
    lanes[3] = mixLane(lanes[3], read64(stripe + 24));
}

} // namespace

void BlockChecksum::reset()
{
    m_lanes[0] = kPrime1 + kPrime2;
    m_lanes[1] = kPrime2;
    m_lanes[2] = 0;
    m_lanes[3] = 0 - kPrime1;
    m_stripeUsed = 0;
    m_total = 0;
}

void BlockChecksum::update(const std::uint8_t* data, std::size_t n)
{
    // Also lets a null pointer with a zero length through, as the default PreparedBlock passes.
    if (n == 0)
        return;
    m_total += n;
    if (m_stripeUsed > 0) {
        // With 20 bytes waiting and 50 arriving, 12 complete the stripe, 32 are mixed directly and
        // 6 wait.
        const std::size_t taken = n < 32 - m_stripeUsed ? n : 32 - m_stripeUsed;
        std::memcpy(m_stripe + m_stripeUsed, data, taken);
        m_stripeUsed += taken;
        data += taken;
        n -= taken;
        if (m_stripeUsed < 32)
            return;
        mixStripe(m_lanes, m_stripe);
        m_stripeUsed = 0;
    }
    std::uint64_t lanes[4] = { m_lanes[0], m_lanes[1], m_lanes[2], m_lanes[3] };
    for (; n >= 32; data += 32, n -= 32)
        mixStripe(lanes, data);
    std::memcpy(m_lanes, lanes, sizeof lanes);
    std::memcpy(m_stripe, data, n);
    // Below 32 after every update, which finish() relies on for its tail.
    m_stripeUsed = n;
}

std::uint64_t BlockChecksum::finish()
{
    std::uint64_t hash = 0;
    // Under 32 bytes no stripe was mixed and the lanes hold only their starting values, so a
    // constant replaces them.
    if (m_total >= 32) {
        hash = rotateLeft(m_lanes[0], 1) + rotateLeft(m_lanes[1], 7) + rotateLeft(m_lanes[2], 12)
            + rotateLeft(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes) {
            hash ^= mixLane(0, lane);
            hash = hash * kPrime1 + kPrime4;
        }
    } else {
        hash = kPrime5;
    }
    hash += m_total;
    const std::uint8_t* at = m_stripe;
    std::size_t left = m_stripeUsed;
    // A tail of 23 bytes is taken as two 8-byte words, one 4-byte word and three single bytes.
    for (; left >= 8; at += 8, left -= 8) {
        hash ^= mixLane(0, read64(at));
        hash = rotateLeft(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= std::uint64_t(read32(at)) * kPrime1;
        hash = rotateLeft(hash, 23) * kPrime2 + kPrime3;
        at += 4;
        left -= 4;
    }
    for (; left > 0; ++at, --left) {
        hash ^= *at * kPrime5;
        hash = rotateLeft(hash, 11) * kPrime1;
    }
    // Shifts and multiplications spread each input bit over the whole result.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    reset();
    return hash;
}

std::uint64_t BlockChecksum::of(const char* data, std::size_t n)
{
    BlockChecksum checksum;
    checksum.update(reinterpret_cast<const std::uint8_t*>(data), n);
    return checksum.finish();
}

} // namespace korvane
