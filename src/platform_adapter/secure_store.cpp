/*
 * Wraps the backend's four entry operations in ordering, a time limit and one error policy. Each
 * public method packs its backend call into a BackendCall; guarded() queues it at the process-wide
 * gate, and withinTimeLimit() starts it when its turn comes and races it against the limit. The
 * count in m_overrunning is shared with the SecureStoreCall objects and makes later calls fail
 * fast while an expired one is still running. What reaches the caller differs: write passes on
 * every error, read only unavailability, and the deletions none.
 */
#include "platform_adapter/secure_store.h"

#include "platform_adapter/platform_log.h"
#include "platform_adapter/secure_store_call.h"
#include "platform_adapter/secure_store_error.h"
#include "platform_adapter/secure_store_gate.h"

#include <QCoroSignal>

#include <exception>

namespace korvane {

namespace {

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool isUnavailable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SecureStoreUnavailableError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Gives operations without a result the return type of BackendCall, so that reads, writes and
// deletions share one guarded path. Errors of the work pass through unchanged.
QCoro::Task<std::optional<QString>> withoutValue(QCoro::Task<> work)
{
    co_await std::move(work);
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> SecureStore::withinTimeLimit(QString operation, BackendCall call)
{
    // The count rises when a call expires and falls when that call finally ends, so the store
    // recovers by itself once the late answer arrives.
    if (*m_overrunning > 0) {
        throw SecureStoreUnavailableError(
            operation + QStringLiteral(": an earlier call of the credential store is still unanswered"));
    }
    auto pending = std::make_shared<detail::SecureStoreCall>(m_overrunning);
    QCoro::Task<std::optional<QString>> work = call();
    // Left to run on its own when the limit passes first: it only touches `pending`.
    QCoro::Task<> runner = detail::runSecureStoreCall(pending, std::move(work));
    // A QCoro task runs at once up to its first suspension, so the backend may have answered
    // already. The settled signal would then be past, and waiting for it would never end.
    if (!pending->isSettled()) {
        pending->startTimer(m_callTimeLimit);
        co_await qCoro(pending.get(), &detail::SecureStoreCall::settled);
    }
    // The throw also ends this operation's turn at the gate, so the ones queued behind it proceed
    // and fail at the check above instead of each waiting out the limit.
    if (pending->hasExpired()) {
        throw SecureStoreUnavailableError(operation
            + QStringLiteral(": no answer from the credential store within %1 ms").arg(m_callTimeLimit.count()));
    }
    if (pending->error())
        std::rethrow_exception(pending->error());
    std::optional<QString> value = pending->value();
    co_return value;
}

QCoro::Task<std::optional<QString>> SecureStore::guarded(QString operation, BackendCall call)
{
    // The limit starts counting inside the action, that is, when the gate calls it: time spent
    // queued behind other operations does not use it up.
    std::function<QCoro::Task<std::optional<QString>>()> action
        = [this, operation, call] { return withinTimeLimit(operation, call); };
    std::optional<QString> value = co_await synchronizedSecureStore<std::optional<QString>>(std::move(action));
    co_return value;
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    std::exception_ptr error;
    try {
        BackendCall call = [this, key] { return readEntry(key); };
        const QString operation = QStringLiteral("read ") + key;
        std::optional<QString> value = co_await guarded(operation, std::move(call));
        co_return value;
    } catch (...) {
        error = std::current_exception();
    }
    // Turning this error into "no value" would make a silent store look like a missing key, and a
    // caller might then replace a secret that still exists.
    if (isUnavailable(error)) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] read FAILED key=" + key + " error=" + errorText(error);
        std::rethrow_exception(error);
    }
    qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] read FAILED key=" + key + " error=" + errorText(error)
            + " -> returning null";
    co_return std::nullopt;
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    std::exception_ptr error;
    try {
        // Key and value are captured by copy because the call runs later, possibly after a wait at
        // the gate.
        BackendCall call = [this, key, value] { return withoutValue(writeEntry(key, value)); };
        const QString operation = QStringLiteral("write ") + key;
        [[maybe_unused]] const std::optional<QString> none = co_await guarded(operation, std::move(call));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // No portable stack trace here; the key and the backend's error say where it failed.
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] write FAILED key=" + key + " error=" + errorText(error);
        std::rethrow_exception(error);
    }
}

// The returned task ends normally even when the key could not be removed; the log line is the only
// trace of it.
QCoro::Task<> SecureStore::deleteKey(QString key)
{
    try {
        BackendCall call = [this, key] { return withoutValue(deleteEntry(key)); };
        const QString operation = QStringLiteral("delete ") + key;
        [[maybe_unused]] const std::optional<QString> none = co_await guarded(operation, std::move(call));
    } catch (...) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] delete FAILED key=" + key
                + " error=" + errorText(std::current_exception());
    }
}

QCoro::Task<> SecureStore::deleteAll()
{
    try {
        BackendCall call = [this] { return withoutValue(deleteAllEntries()); };
        const QString operation = QStringLiteral("deleteAll");
        [[maybe_unused]] const std::optional<QString> none = co_await guarded(operation, std::move(call));
    } catch (...) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] deleteAll FAILED error="
                + errorText(std::current_exception());
    }
}

} // namespace korvane
