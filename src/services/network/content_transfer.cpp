/*
 * Runs one transfer on an engine loaded from a separate library and delivers the body to a sink or
 * a file. The engine reports from its own thread through headArrived(), batchArrived() and
 * ended(); each queues a call to this object's thread, where onHead(), onBatch() and onEnded() do
 * the work and share the outcome without a lock. onHead() chooses the body's route, onBatch()
 * delivers and tells the engine so, and onEnded() completes the outcome and emits done().
 * finishDelivery() closes the file and decides whether it stays.
 */
#include "services/network/content_transfer.h"

#include "core/common/module_beside_app.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QMetaObject>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcContentTransfer, "korvane.network.content")

ModuleBesideApp& transferModule()
{
    // One instance for the whole process, built on first use, which the lookup and
    // setContentTransferModulePath() share.
    static ModuleBesideApp module(QStringLiteral("libkorvane_content_transfer.so"),
        detail::kCreateContentTransferSymbol, QStringLiteral("content transfer"), lcContentTransfer);
    return module;
}

detail::CreateContentTransferEntryPoint loadedTransfer()
{
    // The compiler cannot check this cast, so the library must export the symbol with exactly this
    // signature. A null result means that the transfer is not available.
    return reinterpret_cast<detail::CreateContentTransferEntryPoint>(transferModule().entry());
}

} // namespace

bool contentTransferAvailable()
{
    return loadedTransfer() != nullptr;
}

void setContentTransferModulePath(const QString& absolutePath)
{
    transferModule().setPath(absolutePath);
}

} // namespace korvane

namespace korvane::detail {

namespace {

bool sameOriginAs(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

} // namespace

ContentTransfer::ContentTransfer(ContentTransferSettings settings, const RequestOptions& options,
    std::shared_ptr<const TlsPinningConfig> pins, QUrl pinnedOrigin, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_options(options)
    , m_pins(std::move(pins))
    , m_pinnedOrigin(std::move(pinnedOrigin))
{
    if (m_options.cancelToken)
        connect(m_options.cancelToken->state(), &CancelState::cancelled, this, &ContentTransfer::cancel);
    // A sink that writes behind (bytesToWrite()) says when it caught up.
    if (QIODevice* sink = m_options.responseSink) {
        // The 0 counts no batch out, since onBatch() has done that already; only the sink's
        // backlog is brought up to date.
        connect(sink, &QIODevice::bytesWritten, this, [this, sink] {
            if (m_engine)
                m_engine->batchDelivered(0, sink->bytesToWrite());
        });
    }
}

ContentTransfer::~ContentTransfer()
{
    // The engine stops and waits for its thread, which calls this object until it ends.
    m_engine.reset();
}

bool ContentTransfer::start()
{
    const CreateContentTransferEntryPoint create = loadedTransfer();
    // False means that no engine runs, so done() will not be emitted.
    if (!create)
        return false;
    // The engine is given the addresses of the settings and of this object, so both must outlive
    // it; the destructor therefore resets the engine before any member goes.
    m_engine.reset(create(&m_settings, this));
    m_engine->start();
    return true;
}

void ContentTransfer::cancel()
{
    stopWith(AbortReason::Cancelled);
}

void ContentTransfer::stopWith(AbortReason reason)
{
    // Does nothing before start(). The reason is not stored here: onEnded() takes it from the
    // engine's report unless onHead() or onBatch() has set one.
    if (m_engine)
        m_engine->stop(reason);
}

bool ContentTransfer::pinsApplyTo(const QUrl& url) const
{
    return m_pins && m_pins->isActive() && sameOriginAs(url, m_pinnedOrigin);
}

bool ContentTransfer::pinMatches(const QString& sha256Hex) const
{
    return m_pins && m_pins->matches(sha256Hex);
}

void ContentTransfer::headArrived(int status, QHash<QString, QStringList> headers, std::optional<qint64> length)
{
    // Queued calls from one thread to one object run in the order they were posted, so head,
    // batches and end stay in sequence. Qt drops those still waiting when this object is
    // destroyed.
    QMetaObject::invokeMethod(
        this, [this, status, headers = std::move(headers), length] { onHead(status, headers, length); },
        Qt::QueuedConnection);
}

void ContentTransfer::batchArrived(QByteArray bytes)
{
    QMetaObject::invokeMethod(this, [this, bytes = std::move(bytes)] { onBatch(bytes); }, Qt::QueuedConnection);
}

void ContentTransfer::ended(ContentTransferEnd end)
{
    QMetaObject::invokeMethod(this, [this, end = std::move(end)] { onEnded(end); }, Qt::QueuedConnection);
}

void ContentTransfer::onHead(int status, const QHash<QString, QStringList>& headers, std::optional<qint64> length)
{
    ContentBodyRoute route = ContentBodyRoute::ErrorBody;
    // A redirect that is not followed is the answer itself, kept like an error body (as Qt keeps it).
    if (status <= 399 && !(status >= 300 && headers.contains(QStringLiteral("location")))) {
        route = ContentBodyRoute::Sink;
        // Either callback can refuse the body, and after a refusal by the first the second is not
        // asked.
        if (m_options.onStreamStart && !m_options.onStreamStart(status))
            route = ContentBodyRoute::Refused;
        else if (m_options.onStreamHeaders && !m_options.onStreamHeaders(status, headers))
            route = ContentBodyRoute::Refused;
        // Opened only after both callbacks agreed, because Truncate empties an existing file. A
        // sink takes precedence over the file, and a file that cannot be opened counts as a
        // refusal.
        if (route == ContentBodyRoute::Sink && !m_options.responseSink && !m_options.saveToFile.isEmpty()) {
            m_file = std::make_unique<QFile>(m_options.saveToFile);
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_file.reset();
                route = ContentBodyRoute::Refused;
            }
        }
        if (route == ContentBodyRoute::Sink)
            m_outcome.delivered = true;
        // Answers with 204 or 304 have no body, so a length in their headers must not become the
        // total for progress.
        if (status != 204 && status != 304)
            m_total = length;
    } else if (length && *length > m_settings.maxErrorBodyBytes) {
        // An error body announced as longer than the limit is refused before it is routed; one of
        // exactly the limit, or of unknown length, goes on.
        route = ContentBodyRoute::Refused;
        m_outcome.reason = AbortReason::ResponseTooLarge;
    }
    if (route == ContentBodyRoute::Refused) {
        // Keeps ResponseTooLarge from being overwritten by the general reason.
        if (m_outcome.reason == AbortReason::None)
            m_outcome.reason = AbortReason::SinkFailed;
        stopWith(m_outcome.reason);
        return;
    }
    m_engine->routeBody(route);
}

void ContentTransfer::onBatch(const QByteArray& bytes)
{
    // Counted out of the batches in flight only once the sink tells what it still holds.
    const bool delivered = !m_sinkFailed && deliver(bytes);
    // Called for batches that were not written too, so the engine's count of bytes in flight also
    // falls after a failure.
    m_engine->batchDelivered(bytes.size(), m_options.responseSink ? m_options.responseSink->bytesToWrite() : 0);
    if (m_sinkFailed)
        return;
    if (!delivered) {
        // Stays set, so later batches are not written, the stop is requested once and
        // finishDelivery() answers false.
        m_sinkFailed = true;
        if (m_outcome.reason == AbortReason::None)
            m_outcome.reason = AbortReason::SinkFailed;
        stopWith(AbortReason::SinkFailed);
        return;
    }
    // Counts delivered bytes: two batches of 100 with a length of 500 report 100 and then 200 of
    // 500. An unknown total is reported as -1.
    if (m_options.onReceiveProgress)
        m_options.onReceiveProgress(m_deliveredBytes, m_total.value_or(-1));
}

bool ContentTransfer::deliver(const QByteArray& bytes)
{
    // A short write is a failure: if 40 of 100 bytes are taken, none of them is counted. With
    // neither sink nor file the bytes are counted and dropped.
    bool written = true;
    if (m_options.responseSink)
        written = m_options.responseSink->write(bytes) == bytes.size();
    else if (m_file)
        written = m_file->write(bytes) == bytes.size();
    if (written)
        m_deliveredBytes += bytes.size();
    return written;
}

void ContentTransfer::onEnded(const ContentTransferEnd& end)
{
    // Waits for the engine's thread before the outcome is filled in and announced.
    m_engine->join();
    m_outcome.error = end.error;
    // The first reason wins: one set by onHead() or onBatch() tells why the stop was requested, so
    // the engine's own does not replace it.
    if (m_outcome.reason == AbortReason::None)
        m_outcome.reason = end.reason;
    m_outcome.status = end.answered ? end.status : std::nullopt;
    m_outcome.headers = end.headers;
    m_outcome.errorBody = end.errorBody;
    m_outcome.cutShort = end.cutShort;
    m_done = true;
    Q_EMIT done();
}

bool ContentTransfer::finishDelivery(bool success)
{
    // From here on a cancelled token no longer reaches this transfer.
    if (m_options.cancelToken)
        disconnect(m_options.cancelToken->state(), nullptr, this, nullptr);
    if (m_file) {
        // Buffered bytes may fail to reach the disk only now, so the flush is checked before
        // deciding whether the file stays.
        if (!m_file->flush())
            m_sinkFailed = true;
        m_file->close();
        // An incomplete file is not left behind. A body cut short removes the file too but does
        // not change the answer, which tells only whether delivery worked.
        if (!success || m_sinkFailed || m_outcome.cutShort)
            m_file->remove();
        m_file.reset();
    }
    return !m_sinkFailed;
}

} // namespace korvane::detail

#include "moc_content_transfer.cpp"
