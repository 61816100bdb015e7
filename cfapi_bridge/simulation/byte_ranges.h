#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace korvane::cloud_files {

// A set of half-open byte ranges [start, end), kept sorted and merged.
class ByteRanges {
public:
    void add(std::int64_t start, std::int64_t end);
    void clear() { m_ranges.clear(); }
    bool covers(std::int64_t start, std::int64_t end) const;
    std::int64_t total() const;
    const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges() const { return m_ranges; }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> m_ranges;
};

} // namespace korvane::cloud_files
