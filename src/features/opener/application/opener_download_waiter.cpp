/*
 * Turns the progress signal shared by the downloads into one awaitable end for a single item. The
 * constructor subscribes and filters by item id, the timer supplies the other possible end, and
 * both go through finish(), which keeps the first outcome and wakes wait(). The expected order is
 * to construct, queue the request, call startClock(), then await wait().
 */
#include "features/opener/application/opener_download_waiter.h"

#include "features/opener/application/opener_downloads.h"

#include <QCoroSignal>

namespace korvane {

OpenerDownloadWaiter::OpenerDownloadWaiter(
    OpenerDownloads& downloads, QString itemId, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , m_itemId(std::move(itemId))
    , m_limit(limit)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(Outcome {}); });
    connect(&downloads, &OpenerDownloads::progress, this, [this](const DownloadProgress& progress) {
        if (progress.itemId != m_itemId)
            return;
        if (progress.state == DownloadState::Done || progress.state == DownloadState::Failed
            || progress.state == DownloadState::Canceled)
            finish(Outcome { progress });
    });
}

void OpenerDownloadWaiter::startClock()
{
    if (!m_outcome)
        m_timer.start(m_limit);
}

void OpenerDownloadWaiter::finish(Outcome outcome)
{
    if (m_outcome)
        return;
    m_timer.stop();
    m_outcome = std::move(outcome);
    Q_EMIT ended();
}

QCoro::Task<OpenerDownloadWaiter::Outcome> OpenerDownloadWaiter::wait()
{
    // An end that came before this call has already emitted ended(), so awaiting the signal then
    // would hang; the stored outcome is returned instead.
    if (!m_outcome)
        co_await qCoro(this, &OpenerDownloadWaiter::ended);
    co_return *m_outcome;
}

} // namespace korvane

#include "moc_opener_download_waiter.cpp"
