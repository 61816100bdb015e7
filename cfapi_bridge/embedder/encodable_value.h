#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace korvane::embedder {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

// One value of the standard codec. The alternatives are the kinds the codec carries; their order
// ranks values of different kinds as map keys.
class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
        std::vector<std::uint8_t>, EncodableList, EncodableMap>;

    EncodableValue() = default;
    template <typename T>
    requires std::is_constructible_v<Variant, T&&> &&(!std::is_same_v<std::remove_cvref_t<T>, EncodableValue>)&&(
        !std::is_pointer_v<std::decay_t<T>>)EncodableValue(T&& value)
        : m_value(std::forward<T>(value))
    {
    }
    // Without this, a string literal would pick the bool alternative.
    EncodableValue(const char* text)
        : m_value(std::string(text))
    {
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    std::size_t index() const { return m_value.index(); }
    template <typename T> const T* getIf() const { return std::get_if<T>(&m_value); }
    const Variant& variant() const { return m_value; }

    // A strict total order (doubles by bit pattern, so NaN keys cannot break a map).
    friend bool operator<(const EncodableValue& a, const EncodableValue& b);
    friend bool operator==(const EncodableValue& a, const EncodableValue& b);

private:
    Variant m_value;
};

} // namespace korvane::embedder
