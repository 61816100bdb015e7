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
        std::function<void(bool)> done)
        : QObject(context)
        , m_done(std::move(done))
    {
        connect(&browser, &StateHolderBase::stateChanged, this, [this, &browser] {
            if (browser.is<FilesBrowserLoaded>())
                answer(true);
        });
        connect(&browser, &QObject::destroyed, this, [this] { answer(false); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(false); });
        m_timer.start(timeout);
    }

private:
    void answer(bool ready)
    {
        if (m_answered)
            return;
        m_answered = true;
        m_timer.stop();
        disconnect();
        deleteLater();
        m_done(ready);
    }

    std::function<void(bool)> m_done;
    QTimer m_timer;
    bool m_answered = false;
};

} // namespace

void ensureFilesBrowserReady(FilesBrowserBloc& browser, QObject* context, std::chrono::milliseconds timeout,
    const std::function<void()>& notReady, std::function<void(bool)> done)
{
    if (browser.is<FilesBrowserLoaded>()) {
        done(true);
        return;
    }
    if (notReady)
        notReady();
    // Bringing the files on screen may have loaded them already.
    if (browser.is<FilesBrowserLoaded>()) {
        done(true);
        return;
    }
    new ReadinessWait(browser, context, timeout, std::move(done));
}

} // namespace korvane
