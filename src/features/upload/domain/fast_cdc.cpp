#include "features/upload/domain/fast_cdc.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KORVANE_CDC_AVX512 1
#endif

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
constexpr std::size_t kCdcHashWindow = FastCdc::kHashWindow;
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
    const std::size_t from = pos - start > kCdcHashWindow ? pos - kCdcHashWindow : start;
    std::uint64_t hash = 0;
    for (std::size_t i = from; i < pos; ++i)
        hash = (hash << 1) + gear[data[i]];
    return hash;
}

std::size_t firstZeroHashOneLane(const std::uint8_t* data, std::size_t start, std::size_t from, std::size_t to,
    std::uint64_t mask, const std::uint64_t* gear)
{
    std::uint64_t hash = hashBefore(data, start, from, gear);
    for (std::size_t pos = from; pos < to; ++pos) {
        hash = (hash << 1) + gear[data[pos]];
        if ((hash & mask) == 0)
            return pos;
    }
    return kNoCut;
}

// The index of the first byte in [from, to) after which the masked hash is zero, or
// kNoCut. Four stretches of a window are hashed in one loop: four independent chains
// keep the processor busy where one chain would wait on its own previous step.
std::size_t firstZeroHashFourLanes(const std::uint8_t* data, std::size_t start, std::size_t from, std::size_t to,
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
    return firstZeroHashOneLane(data, start, pos, to, mask, gear);
}

#ifdef KORVANE_CDC_AVX512

// With AVX-512, 64 positions at a time in 16-bit lanes. The low 16 bits of the hash at a
// byte are the sum of the low 16 bits of the gear values of the last 16 bytes, each
// shifted by its distance: four doubling steps (1, 2, 4, 8 back) build that sum. Both
// masks test more than those 16 bits, so a zero there is only a candidate, confirmed
// with the exact hash; a candidate turns up about once every 64 KiB.
#define KORVANE_CDC_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

struct CdcVectorTables {
    __m512i low[4]; // byte 0 of the gear values, 64 per register
    __m512i high[4]; // byte 1
    __m512i interleave[2]; // byte indexes that pair bytes 0 and 1 into the words of 32 positions
    __m512i oneBack; // word indexes that take each lane one position back
};

// The low 16 bits of the gear values of 64 bytes, as two registers of 32 words.
KORVANE_CDC_TARGET void cdcGearWords(
    const CdcVectorTables& tables, const std::uint8_t* bytes, __m512i& first, __m512i& second)
{
    const __m512i index = _mm512_loadu_si512(bytes);
    // A byte permutation reaches 128 entries; the top bit of the byte chooses between two.
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i low = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(tables.low[0], index, tables.low[1]),
        _mm512_permutex2var_epi8(tables.low[2], index, tables.low[3]));
    const __m512i high = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(tables.high[0], index, tables.high[1]),
        _mm512_permutex2var_epi8(tables.high[2], index, tables.high[3]));
    first = _mm512_permutex2var_epi8(low, tables.interleave[0], high);
    second = _mm512_permutex2var_epi8(low, tables.interleave[1], high);
}

// The doubling steps over 32 positions; levels keep the previous register of each step,
// whose last lanes the first lanes of this one add.
KORVANE_CDC_TARGET __m512i cdcHashes(const CdcVectorTables& tables, __m512i (&levels)[4], __m512i gear)
{
    const __m512i one = _mm512_permutex2var_epi16(levels[0], tables.oneBack, gear);
    levels[0] = gear;
    const __m512i sum1 = _mm512_add_epi16(gear, _mm512_slli_epi16(one, 1));
    // Two, four and eight words back are one, two and four 32-bit lanes back (zero-masked
    // forms: the plain ones read an undefined value that GCC 12 warns of).
    const __m512i two = _mm512_maskz_alignr_epi32(__mmask16(0xFFFF), sum1, levels[1], 15);
    levels[1] = sum1;
    const __m512i sum2 = _mm512_add_epi16(sum1, _mm512_slli_epi16(two, 2));
    const __m512i four = _mm512_maskz_alignr_epi32(__mmask16(0xFFFF), sum2, levels[2], 14);
    levels[2] = sum2;
    const __m512i sum4 = _mm512_add_epi16(sum2, _mm512_slli_epi16(four, 4));
    const __m512i eight = _mm512_maskz_alignr_epi32(__mmask16(0xFFFF), sum4, levels[3], 12);
    levels[3] = sum4;
    return _mm512_add_epi16(sum4, _mm512_slli_epi16(eight, 8));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t firstZeroHashAvx512(const std::uint8_t* data,
    std::size_t start, std::size_t from, std::size_t to, std::uint64_t mask, const std::uint64_t* gear)
{
    constexpr std::size_t kStride = 64;
    // The first positions are done one by one, so that every window of the vector loop
    // lies within the block's hashed bytes.
    const std::size_t head = std::min(to, from + kStride);
    const std::size_t early = firstZeroHashOneLane(data, start, from, head, mask, gear);
    if (early != kNoCut || to - from < 2 * kStride)
        return early != kNoCut ? early : firstZeroHashOneLane(data, start, head, to, mask, gear);

    alignas(64) std::uint8_t bytes[2][256];
    for (std::size_t i = 0; i < 256; ++i) {
        bytes[0][i] = std::uint8_t(gear[i]);
        bytes[1][i] = std::uint8_t(gear[i] >> 8);
    }
    alignas(64) std::uint8_t interleave[2][kStride];
    for (std::size_t lane = 0; lane < kStride / 2; ++lane) {
        interleave[0][2 * lane] = std::uint8_t(lane);
        interleave[0][2 * lane + 1] = std::uint8_t(kStride + lane);
        interleave[1][2 * lane] = std::uint8_t(kStride / 2 + lane);
        interleave[1][2 * lane + 1] = std::uint8_t(kStride + kStride / 2 + lane);
    }
    alignas(64) std::uint16_t oneBack[kStride / 2];
    for (std::size_t lane = 0; lane < kStride / 2; ++lane)
        oneBack[lane] = std::uint16_t(kStride / 2 + lane - 1);
    CdcVectorTables tables;
    for (std::size_t i = 0; i < 4; ++i) {
        tables.low[i] = _mm512_load_si512(bytes[0] + 64 * i);
        tables.high[i] = _mm512_load_si512(bytes[1] + 64 * i);
    }
    tables.interleave[0] = _mm512_load_si512(interleave[0]);
    tables.interleave[1] = _mm512_load_si512(interleave[1]);
    tables.oneBack = _mm512_load_si512(oneBack);

    __m512i levels[4]
        = { _mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512() };
    __m512i first;
    __m512i second;
    // The head again, only to fill the levels the next registers take earlier lanes from.
    cdcGearWords(tables, data + from, first, second);
    cdcHashes(tables, levels, first);
    cdcHashes(tables, levels, second);
    std::size_t pos = from + kStride;
    for (; to - pos >= kStride; pos += kStride) {
        cdcGearWords(tables, data + pos, first, second);
        const __m512i sumsFirst = cdcHashes(tables, levels, first);
        const __m512i sumsSecond = cdcHashes(tables, levels, second);
        std::uint64_t candidates = std::uint64_t(_mm512_testn_epi16_mask(sumsFirst, sumsFirst))
            | (std::uint64_t(_mm512_testn_epi16_mask(sumsSecond, sumsSecond)) << 32);
        while (candidates != 0)
            [[unlikely]]
            {
                const std::size_t at = pos + std::size_t(__builtin_ctzll(candidates));
                candidates &= candidates - 1;
                if ((((hashBefore(data, start, at, gear) << 1) + gear[data[at]]) & mask) == 0)
                    return at;
            }
    }
    return firstZeroHashOneLane(data, start, pos, to, mask, gear);
}

#undef KORVANE_CDC_TARGET

#endif

using FirstZeroHash
    = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, std::uint64_t, const std::uint64_t*);

FirstZeroHash chooseFirstZeroHash()
{
#ifdef KORVANE_CDC_AVX512
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        return firstZeroHashAvx512;
#endif
    return firstZeroHashFourLanes;
}

std::size_t firstZeroHash(const std::uint8_t* data, std::size_t start, std::size_t from, std::size_t to,
    std::uint64_t mask, const std::uint64_t* gear)
{
    static const FirstZeroHash chosen = chooseFirstZeroHash();
    return chosen(data, start, from, to, mask, gear);
}

} // namespace

const std::array<std::uint64_t, 256>& FastCdc::gear()
{
    static const std::array<std::uint64_t, 256> table = makeGear();
    return table;
}

std::size_t FastCdc::blockEnd(const std::uint8_t* data, std::size_t n, std::size_t blockPosition)
{
    const std::uint64_t* table = gear().data();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t at = blockPosition + i;
        // The first MiB of a block never enters the hash.
        if (at < kMinSize) {
            i += std::min(n - i, kMinSize - at);
            continue;
        }
        const bool strict = at < kAverageSize;
        const std::size_t phaseEnd = strict ? kAverageSize : kMaxSize;
        const std::size_t count = std::min(n - i, phaseEnd - at);
        // Indexes from up to one hash window back, where the block's hashed bytes allow.
        const std::size_t back = std::min(at - kMinSize, kCdcHashWindow);
        const std::uint8_t* base = data + i - back;
        const std::size_t hit = firstZeroHash(base, 0, back, back + count, strict ? kStrictMask : kLooseMask, table);
        if (hit != kNoCut)
            return i + (hit - back) + 1;
        i += count;
        if (at + count == kMaxSize)
            return i;
    }
    return kBlockGoesOn;
}

} // namespace korvane
