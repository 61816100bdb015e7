#pragma once

#include <utility>

namespace korvane {

// The result of a single-flight operation as SingleFlight stores it. SingleFlight hands
// its one stored result to every caller with `co_return`, and QCoro 0.8 moves from an
// lvalue given to `co_return`; a holder whose move copies keeps the result whole for
// the second and later callers.
template <typename T>
struct FlightValue {
    T value;

    explicit FlightValue(T v) : value(std::move(v)) {}
    FlightValue(const FlightValue&) = default;
    FlightValue(FlightValue&& other) : value(other.value) {}
    FlightValue& operator=(const FlightValue&) = default;
    FlightValue& operator=(FlightValue&& other)
    {
        value = other.value;
        return *this;
    }
};

} // namespace korvane
