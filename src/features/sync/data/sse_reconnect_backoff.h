#pragma once

#include <chrono>

namespace korvane {

// When the change stream reconnects: quick failures wait 1, 2, 4 ... 30 s; a connection
// that stayed up 30 s or more starts the series over.
class SseReconnectBackoff {
public:
    static constexpr std::chrono::milliseconds initialDelay { 1'000 };
    static constexpr std::chrono::milliseconds maxDelay { 30'000 };
    static constexpr std::chrono::milliseconds healthyLifetime { 30'000 };

    // The wait before the next connection, for one that lived `lived`; zero: at once.
    std::chrono::milliseconds afterNormalEnd(std::chrono::milliseconds lived);
    std::chrono::milliseconds afterFailure(std::chrono::milliseconds lived);

    std::chrono::milliseconds currentDelay() const { return m_delay; }

private:
    std::chrono::milliseconds takeAndDouble();

    std::chrono::milliseconds m_delay = initialDelay;
};

} // namespace korvane
