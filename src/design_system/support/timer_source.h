#pragma once

#include <QObject>
#include <functional>

namespace korvane {

// One-shot timers behind an interface, so display times can run on a test clock.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Runs fn once after ms on the UI thread, unless context is destroyed first.
    virtual void singleShot(int ms, QObject* context, std::function<void()> fn) = 0;

    // Qt's timers.
    static TimerSource& system();
};

} // namespace korvane
