/*
 * Turns the browser's state changes into one awaitable answer. The condition and the timer race,
 * and the first to reach finish() settles the result for good.
 */
#include "features/shell/application/files_browser_state_waiter.h"

#include "features/files/application/files_browser_bloc.h"

#include <QCoroSignal>

namespace korvane {

FilesBrowserStateWaiter::FilesBrowserStateWaiter(
    FilesBrowserBloc& browser, Condition condition, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , m_browser(browser)
    , m_condition(std::move(condition))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_browser, &StateHolderBase::stateChanged, this, &FilesBrowserStateWaiter::check);
    m_timer.start(limit);
    // The condition may already hold, so the result can be settled before anyone calls wait().
    check();
}

void FilesBrowserStateWaiter::check()
{
    if (m_condition(m_browser))
        finish(true);
}

void FilesBrowserStateWaiter::finish(bool met)
{
    if (m_result)
        return;
    m_timer.stop();
    m_result = met;
    Q_EMIT ended();
}

QCoro::Task<bool> FilesBrowserStateWaiter::wait()
{
    // Once settled, ended() has already been emitted and awaiting it would never resume.
    if (!m_result)
        co_await qCoro(this, &FilesBrowserStateWaiter::ended);
    co_return *m_result;
}

} // namespace korvane

#include "moc_files_browser_state_waiter.cpp"
