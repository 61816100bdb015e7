/*
 * Forwards each one-shot request to QTimer through a single stateless source, created on first use
 * and shared by the callers of system().
 */
#include "design_system/support/timer_source.h"

#include <QTimer>

namespace korvane {

namespace {
class QtTimerSource final : public TimerSource {
public:
    void singleShot(int ms, QObject* context, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};
} // namespace

TimerSource& TimerSource::system()
{
    static QtTimerSource source;
    return source;
}

} // namespace korvane
