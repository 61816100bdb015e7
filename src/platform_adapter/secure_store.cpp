#include "platform_adapter/secure_store.h"

#include "platform_adapter/platform_log.h"
#include "platform_adapter/secure_store_gate.h"

#include <exception>
#include <functional>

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
} // namespace

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    std::exception_ptr error;
    try {
        std::function<QCoro::Task<std::optional<QString>>()> action = [this, key] { return readEntry(key); };
        std::optional<QString> value = co_await synchronizedSecureStore<std::optional<QString>>(std::move(action));
        co_return value;
    } catch (...) {
        error = std::current_exception();
    }
    qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] read FAILED key=" + key + " error=" + errorText(error)
            + " -> returning null";
    co_return std::nullopt;
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    std::exception_ptr error;
    try {
        std::function<QCoro::Task<>()> action = [this, key, value] { return writeEntry(key, value); };
        co_await synchronizedSecureStore<void>(std::move(action));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // No portable stack trace here; the key and the backend's error say where it failed.
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] write FAILED key=" + key + " error=" + errorText(error);
        std::rethrow_exception(error);
    }
}

QCoro::Task<> SecureStore::deleteKey(QString key)
{
    try {
        std::function<QCoro::Task<>()> action = [this, key] { return deleteEntry(key); };
        co_await synchronizedSecureStore<void>(std::move(action));
    } catch (...) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] delete FAILED key=" + key
                + " error=" + errorText(std::current_exception());
    }
}

QCoro::Task<bool> SecureStore::deleteAll()
{
    try {
        std::function<QCoro::Task<>()> action = [this] { return deleteAllEntries(); };
        co_await synchronizedSecureStore<void>(std::move(action));
        co_return true;
    } catch (...) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] deleteAll FAILED error="
                + errorText(std::current_exception());
    }
    co_return false;
}

} // namespace korvane
