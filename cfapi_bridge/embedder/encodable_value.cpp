/*
 * Gives EncodableValue the ordering and equality it needs as a map key. Both operators compare the
 * kinds first and, when these agree, hand the two contents to the matching less or equal overload.
 * Lists and maps call the operators again for their elements, so nesting is handled by recursion.
 * The two families must agree on which values are the same, so a change to one overload needs its
 * twin changed too.
 */
#include "embedder/encodable_value.h"

#include <algorithm>
#include <bit>

namespace korvane::embedder {

namespace {

bool less(double a, double b)
{
    // Orders by raw bits, not by magnitude: 1.0 (0x3FF0...) sorts before -1.0 (0xBFF0...), because
    // the sign is the top bit.
    return std::bit_cast<std::uint64_t>(a) < std::bit_cast<std::uint64_t>(b);
}
bool less(const EncodableList& a, const EncodableList& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](const EncodableValue& x, const EncodableValue& y) { return x < y; });
}
bool less(const EncodableMap& a, const EncodableMap& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        if (x.first < y.first)
            return true;
        if (y.first < x.first)
            return false;
        return x.second < y.second;
    });
}
template <typename T> bool less(const T& a, const T& b)
{
    return a < b;
}

bool equal(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool equal(const EncodableList& a, const EncodableList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const EncodableValue& x, const EncodableValue& y) { return x == y; });
}
bool equal(const EncodableMap& a, const EncodableMap& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
}
template <typename T> bool equal(const T& a, const T& b)
{
    return a == b;
}

} // namespace

bool operator<(const EncodableValue& a, const EncodableValue& b)
{
    // An int32 9 (index 2) sorts before an int64 1 (index 3), and the same number in the other
    // width is a different key.
    if (a.index() != b.index())
        return a.index() < b.index();
    // The indexes are equal here, so getIf<T>() on the other value cannot return null.
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else
                return less(left, *b.getIf<T>());
        },
        a.variant());
}

bool operator==(const EncodableValue& a, const EncodableValue& b)
{
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else
                return equal(left, *b.getIf<T>());
        },
        a.variant());
}

} // namespace korvane::embedder
