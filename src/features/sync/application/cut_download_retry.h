#pragma once

#include <chrono>
#include <optional>

namespace korvane {

// Downloads cut by the network or the service are tried again after a back-off that
// grows with each pull that still finds some cut, instead of at the next poll.
class CutDownloadRetry {
public:
    static constexpr std::chrono::seconds firstDelay { 2 };
    static constexpr std::chrono::seconds longestDelay { 120 };

    // After a pull that cut this many downloads: how long until the next one, none when
    // it cut none (the back-off starts over).
    std::optional<std::chrono::seconds> afterPull(int cut);
    void reset() { m_round = 0; }

private:
    int m_round = 0;
};

} // namespace korvane
