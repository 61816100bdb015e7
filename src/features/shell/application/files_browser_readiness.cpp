#include "features/shell/application/files_browser_readiness.h"

#include "features/files/application/files_browser_bloc.h"

#include <QTimer>

namespace korvane {

namespace {

// One wait: answers once, then goes. A child of the caller's context, so a context
// that goes takes the wait and its answer with it.
class ReadinessWait : public QObject {
public:
    ReadinessWait(FilesBrowserBloc& browser, QObject* context, std::chrono::milliseconds timeout,
        std::function<void(FilesBrowserReadiness)> done)
        : QObject(context)
        , m_done(std::move(done))
    {
        connect(&browser, &StateHolderBase::stateChanged, this, [this, &browser] {
            if (browser.is<FilesBrowserLoaded>())
                answer(FilesBrowserReadiness::Ready);
            else if (browser.is<FilesBrowserError>())
                answer(FilesBrowserReadiness::Failed);
        });
        connect(&browser, &QObject::destroyed, this, [this] { answer(FilesBrowserReadiness::Failed); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(FilesBrowserReadiness::TimedOut); });
        m_timer.start(timeout);
    }

private:
    void answer(FilesBrowserReadiness readiness)
    {
        if (m_answered)
            return;
        m_answered = true;
        m_timer.stop();
        disconnect();
        deleteLater();
        m_done(readiness);
    }

    std::function<void(FilesBrowserReadiness)> m_done;
    QTimer m_timer;
    bool m_answered = false;
};

} // namespace

void ensureFilesBrowserReady(FilesBrowserBloc& browser, QObject* context, std::chrono::milliseconds timeout,
    const std::function<void()>& notReady, std::function<void(FilesBrowserReadiness)> done)
{
    if (browser.is<FilesBrowserLoaded>()) {
        done(FilesBrowserReadiness::Ready);
        return;
    }
    if (notReady)
        notReady();
    // On its error screen the browser stays there until the user retries: say so now
    // rather than after the wait.
    if (browser.is<FilesBrowserError>()) {
        done(FilesBrowserReadiness::Failed);
        return;
    }
    if (browser.is<FilesBrowserLoaded>()) {
        done(FilesBrowserReadiness::Ready);
        return;
    }
    new ReadinessWait(browser, context, timeout, std::move(done));
}

} // namespace korvane
