/*
 * Runs a callback once after a delay, holding at most one: start() replaces it and cancel()
 * forgets it.
 */
#include "features/sharing/application/search_debounce_timer.h"

#include <QTimer>

namespace korvane {

QtSearchDebounceTimer::QtSearchDebounceTimer()
    : m_timer(new QTimer)
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        // Taken out of m_run before the call, so a start() made inside the callback keeps its own
        // run.
        std::function<void()> run = std::exchange(m_run, {});
        if (run)
            run();
    });
}

QtSearchDebounceTimer::~QtSearchDebounceTimer()
{
    delete m_timer;
}

void QtSearchDebounceTimer::start(int ms, std::function<void()> run)
{
    m_run = std::move(run);
    m_timer->start(ms);
}

void QtSearchDebounceTimer::cancel()
{
    m_timer->stop();
    m_run = {};
}

} // namespace korvane
