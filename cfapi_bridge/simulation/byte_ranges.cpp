/*
 * Keeps a sorted list of ranges that neither overlap nor touch, which lets a coverage test look at
 * one range at a time and a total be a plain sum.
 */
#include "simulation/byte_ranges.h"

#include <algorithm>

namespace korvane::cloud_files {

void ByteRanges::add(std::int64_t start, std::int64_t end)
{
    if (end <= start)
        return;
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    bool placed = false;
    for (const auto& [from, to] : m_ranges) {
        if (to < start) {
            merged.emplace_back(from, to);
        } else if (end < from) {
            if (!placed) {
                merged.emplace_back(start, end);
                placed = true;
            }
            merged.emplace_back(from, to);
        } else {
            // Overlapping or touching ranges are absorbed: adding [4, 8) to [0, 4) and [8, 10)
            // grows it to [0, 8), then to [0, 10).
            start = std::min(start, from);
            end = std::max(end, to);
        }
    }
    if (!placed)
        merged.emplace_back(start, end);
    m_ranges = std::move(merged);
}

bool ByteRanges::covers(std::int64_t start, std::int64_t end) const
{
    if (end <= start)
        return true;
    // One range must hold the whole span; pieces that met would already have been merged.
    return std::any_of(m_ranges.begin(), m_ranges.end(),
        [start, end](const auto& range) { return range.first <= start && end <= range.second; });
}

std::int64_t ByteRanges::total() const
{
    std::int64_t sum = 0;
    for (const auto& [from, to] : m_ranges)
        sum += to - from;
    return sum;
}

} // namespace korvane::cloud_files
