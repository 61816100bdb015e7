#pragma once

#include <optional>
#include <utility>

namespace korvane {

// One slot of a partial row: absent, or present with a value or (for a nullable
// column) null. Assigning a value or std::nullopt makes the slot present.
template <typename T> class Value {
public:
    Value() = default;
    Value(T value)
        : m_present(true)
        , m_value(std::move(value))
    {
    }
    Value(std::nullopt_t)
        : m_present(true)
    {
    }
    Value(std::optional<T> value)
        : m_present(true)
        , m_value(std::move(value))
    {
    }

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    bool isNull() const { return m_present && !m_value.has_value(); }
    // The present value, or nullopt for an absent or null slot.
    const std::optional<T>& value() const { return m_value; }

    bool operator==(const Value&) const = default;

private:
    bool m_present = false;
    std::optional<T> m_value;
};

} // namespace korvane
