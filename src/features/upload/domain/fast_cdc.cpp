#include "features/upload/domain/fast_cdc.h"

#include <algorithm>
#include <limits>

namespace korvane {

namespace {

constexpr std::uint64_t kGearSeed = 0x1A2B3C4D5E6FULL;
// 0x47D0B53 * 2^26 + 0x957F2D and 0x15EDFBD * 2^26 + 0x367814F.
constexpr std::uint64_t kGearMultiplier = 5'053'549'999'652'653ULL;
constexpr std::uint64_t kGearIncrement = 1'543'160'130'404'687ULL;
constexpr std::uint64_t kHashBits = FastCdc::kHashModulus - 1;

// Only the low 23 bits of the hash are ever tested. The hash doubles at every byte, so
// those bits depend on the last 23 bytes alone: the hash can be taken up anywhere from
// 23 bytes back, which lets independent stretches of a block be scanned side by side.
// (64-bit arithmetic wraps modulo 2^64, of which 2^53 is a divisor, so the low bits
// also equal those of the hash reduced modulo 2^53.)
constexpr std::size_t kHashWindow = 23;
constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

std::array<std::uint64_t, 256> makeGear()
{
    std::array<std::uint64_t, 256> gear {};
    std::uint64_t state = kGearSeed;
    for (std::uint64_t& entry : gear) {
        state = (kGearMultiplier * state + kGearIncrement) & kHashBits;
        entry = state;
    }
    return gear;
}

// The hash just before byte pos of a block whose hash starts (at 0) at byte start;
// exact in the bits that are tested.
inline std::uint64_t hashBefore(const std::uint8_t* data, std::size_t start, std::size_t pos, const std::uint64_t* gear)
{
    const std::size_t from = pos - start > kHashWindow ? pos - kHashWindow : start;
    std::uint64_t hash = 0;
    for (std::size_t i = from; i < pos; ++i)
        hash = (hash << 1) + gear[data[i]];
    return hash;
}

// The index of the first byte in [from, to) after which the masked hash is zero, or
// kNoCut. Four stretches of a window are hashed in one loop: four independent chains
// keep the processor busy where one chain would wait on its own previous step.
std::size_t firstZeroHash(const std::uint8_t* data, std::size_t start, std::size_t from, std::size_t to,
    std::uint64_t mask, const std::uint64_t* gear)
{
    constexpr std::size_t kLaneBytes = 4096;
    constexpr std::size_t kWindowBytes = 4 * kLaneBytes;
    std::size_t pos = from;
    while (to - pos >= kWindowBytes) {
        const std::uint8_t* p0 = data + pos;
        const std::uint8_t* p1 = p0 + kLaneBytes;
        const std::uint8_t* p2 = p1 + kLaneBytes;
        const std::uint8_t* p3 = p2 + kLaneBytes;
        std::uint64_t h0 = hashBefore(data, start, pos, gear);
        std::uint64_t h1 = hashBefore(data, start, pos + kLaneBytes, gear);
        std::uint64_t h2 = hashBefore(data, start, pos + 2 * kLaneBytes, gear);
        std::uint64_t h3 = hashBefore(data, start, pos + 3 * kLaneBytes, gear);
        std::size_t laneHit[4] = { kNoCut, kNoCut, kNoCut, kNoCut };
        for (std::size_t t = 0; t < kLaneBytes; ++t) {
            h0 = (h0 << 1) + gear[p0[t]];
            h1 = (h1 << 1) + gear[p1[t]];
            h2 = (h2 << 1) + gear[p2[t]];
            h3 = (h3 << 1) + gear[p3[t]];
            if (((h0 & mask) == 0) | ((h1 & mask) == 0) | ((h2 & mask) == 0) | ((h3 & mask) == 0)) [[unlikely]] {
                // The first lane comes before the others: its first zero is the answer.
                if ((h0 & mask) == 0)
                    return pos + t;
                if ((h1 & mask) == 0 && laneHit[1] == kNoCut)
                    laneHit[1] = t;
                if ((h2 & mask) == 0 && laneHit[2] == kNoCut)
                    laneHit[2] = t;
                if ((h3 & mask) == 0 && laneHit[3] == kNoCut)
                    laneHit[3] = t;
            }
        }
        for (std::size_t lane = 1; lane < 4; ++lane) {
            if (laneHit[lane] != kNoCut)
                return pos + lane * kLaneBytes + laneHit[lane];
        }
        pos += kWindowBytes;
    }
    std::uint64_t hash = hashBefore(data, start, pos, gear);
    for (; pos < to; ++pos) {
        hash = (hash << 1) + gear[data[pos]];
        if ((hash & mask) == 0)
            return pos;
    }
    return kNoCut;
}

} // namespace

const std::array<std::uint64_t, 256>& FastCdc::gear()
{
    static const std::array<std::uint64_t, 256> table = makeGear();
    return table;
}

std::size_t FastCdc::nextCut(const std::uint8_t* data, std::size_t n)
{
    if (n <= kMinSize)
        return n;
    const std::size_t end = std::min(n, kMaxSize);
    const std::size_t normal = end >= kAverageSize ? kAverageSize : end;
    const std::uint64_t* table = gear().data();
    // The first MiB of a block never enters the hash.
    const std::size_t strict = firstZeroHash(data, kMinSize, kMinSize, normal, kStrictMask, table);
    if (strict != kNoCut)
        return strict + 1;
    const std::size_t loose = firstZeroHash(data, kMinSize, normal, end, kLooseMask, table);
    if (loose != kNoCut)
        return loose + 1;
    return end;
}

} // namespace korvane
