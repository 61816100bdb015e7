#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace korvane {

// The one-shot timer of thumbnail retries, behind an interface so tests drive the
// 2 to 32 s delays by hand.
class ThumbnailRetryTimer {
public:
    virtual ~ThumbnailRetryTimer() = default;
    // Runs fn once after delay on the calling thread, unless context is destroyed first.
    virtual void start(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) = 0;

    // Qt's timers.
    static ThumbnailRetryTimer& system();
};

} // namespace korvane
