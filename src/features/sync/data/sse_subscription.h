#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sync/data/sse_reconnect_backoff.h"
#include "features/sync/data/sse_stream_parser.h"
#include "services/network/cancel_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

// One listener's connection to a drive's change stream, kept open (and reopened with a
// back-off) for as long as the object lives. Every event block is one changed() signal;
// errors are never reported, they only lead to the next attempt. Destroying it closes
// the connection. It must go before the HTTP client it uses.
class SseSubscription : public QObject {
    Q_OBJECT
public:
    // Runs `fire` after `delay` unless `context` is gone by then.
    using Scheduler
        = std::function<void(QObject* context, std::chrono::milliseconds delay, std::function<void()> fire)>;

    SseSubscription(
        HttpClient& http, const Clock& clock, Scheduler scheduler, QString driveId, QObject* parent = nullptr);
    ~SseSubscription() override;

    const QString& driveId() const { return m_driveId; }
    // Connections opened so far.
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    void changed();

private:
    void connectNow();
    void onChunk(const QByteArray& chunk);
    void onEnded(bool normally);
    static QCoro::Task<> openOnce(SseSubscription* self, LifetimeGuard::Watch alive, HttpClient* http,
        QString driveId, CancelToken cancel);

    HttpClient& m_http;
    const Clock& m_clock;
    Scheduler m_scheduler;
    QString m_driveId;
    SseReconnectBackoff m_backoff;
    SseStreamParser m_parser;
    std::optional<CancelToken> m_cancel;
    qint64 m_connectedAtMs = 0;
    int m_attempts = 0;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
