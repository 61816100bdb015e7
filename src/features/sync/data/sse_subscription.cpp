/*
 * Runs a loop of long-lived GET requests that turns stream blocks into changed signals. connectNow
 * starts openOnce with a fresh parser, start time and cancel token. Data comes back through
 * onChunk, and the end of the request reaches onEnded, which picks a wait and schedules connectNow
 * again. The coroutine may outlive the object, so it checks its lifetime watch before each use of
 * self.
 */
#include "features/sync/data/sse_subscription.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"

#include <QTimer>
#include <exception>

namespace korvane {

namespace {

void singleShotScheduler(QObject* context, std::chrono::milliseconds delay, std::function<void()> fire)
{
    QTimer::singleShot(delay, context, std::move(fire));
}

} // namespace

SseSubscription::SseSubscription(
    HttpClient& http, const Clock& clock, Scheduler scheduler, QString driveId, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_clock(clock)
    , m_scheduler(scheduler ? std::move(scheduler) : Scheduler(&singleShotScheduler))
    , m_driveId(std::move(driveId))
{
    // The listener connects to changed() first; the request goes out on the next turn.
    m_scheduler(this, std::chrono::milliseconds(0), [this] { connectNow(); });
}

SseSubscription::~SseSubscription()
{
    // Empty before the first attempt and during a back-off, when there is no request to cancel.
    if (m_cancel)
        m_cancel->cancel();
}

void SseSubscription::connectNow()
{
    ++m_attempts;
    // A new parser drops the half block of the last connection and clears the overflow flag, which
    // would otherwise make feed ignore everything.
    m_parser = SseStreamParser();
    m_connectedAtMs = m_clock.nowMsecs();
    m_cancel.emplace();
    fireAndForget(openOnce(this, m_lifetime.watch(), &m_http, m_driveId, *m_cancel),
        QStringLiteral("flux de changements"));
}

void SseSubscription::onChunk(const QByteArray& chunk)
{
    const int blocks = m_parser.feed(chunk);
    if (m_parser.overflowed()) {
        // Cut from outside the reply's own read handler; the end counts as a failure.
        CancelToken cancel = *m_cancel;
        // The lambda holds its own copy of the token because onEnded may have reset m_cancel by
        // the time it runs.
        QTimer::singleShot(0, this, [cancel]() mutable { cancel.cancel(); });
        return;
    }
    // A listener may end the subscription while it is told.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    // If the object is destroyed during the first of three signals, the loop stops before it
    // touches any member again.
    for (int i = 0; i < blocks && alive; ++i)
        Q_EMIT changed();
}

void SseSubscription::onEnded(bool normally)
{
    m_cancel.reset();
    const std::chrono::milliseconds lived(m_clock.nowMsecs() - m_connectedAtMs);
    // The overflow flag counts even when the request ended without an error; otherwise an
    // overflowing stream that had lived 30 s would reconnect with no wait.
    const std::chrono::milliseconds wait
        = normally && !m_parser.overflowed() ? m_backoff.afterNormalEnd(lived) : m_backoff.afterFailure(lived);
    m_scheduler(this, wait, [this] { connectNow(); });
}

// Static, with its inputs handed over as arguments, so that the code after the suspension does not
// depend on the object still being there.
QCoro::Task<> SseSubscription::openOnce(
    SseSubscription* self, LifetimeGuard::Watch alive, HttpClient* http, QString driveId, CancelToken cancel)
{
    RequestOptions options;
    options.responseType = ResponseType::Stream;
    options.setHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream"));
    options.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    options.receiveTimeout = std::chrono::milliseconds(0);
    options.deadline = std::chrono::milliseconds(0);
    // Quiet between events by design: no rate to keep up.
    options.minimumRate = TransferRateFloor {};
    options.cancelToken = cancel;
    options.onChunk = [self, alive](const QByteArray& chunk) {
        if (alive)
            self->onChunk(chunk);
    };
    const QString path = ApiRoutes::syncStream(driveId);
    bool normally = true;
    try {
        const QueryParams noQuery;
        QCoro::Task<HttpResponse> listening = http->get(path, noQuery, std::move(options));
        const HttpResponse response = co_await std::move(listening);
        Q_UNUSED(response);
    } catch (const std::exception&) {
        // Every error only leads to the next attempt.
        normally = false;
    }
    // Once the object is gone, nothing of it may be used and no further attempt is scheduled.
    if (alive)
        self->onEnded(normally);
}

} // namespace korvane

#include "moc_sse_subscription.cpp"
