/*
 * Keeps secrets through QtKeychain jobs, along with a JSON array of their keys stored as one more
 * entry. The raw methods each run one job and turn its failure into a SecureStoreError; the entry
 * methods combine them with the index, cached in m_index after the first load. The order of steps
 * matters: a write stores the value before its key is indexed, and a deletion removes the value
 * before the key leaves the index. The cache has no lock of its own and relies on the gate in
 * SecureStore running operations one at a time.
 */
#include "platform_adapter/secure_store_keychain.h"

#include "platform_adapter/platform_log.h"
#include "platform_adapter/secure_store_error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <exception>
#include <memory>

namespace korvane {

namespace {

// The coroutine can resume inside the job's finished signal, where deleting the sender directly
// would pull it away from under its own emission.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
using JobPtr = std::unique_ptr<Job, LaterDeleter>;

template <typename Job>
JobPtr<Job> makeJob(const QString& service, const QString& key)
{
    JobPtr<Job> job(new Job(service));
    // The result is read after the job has finished, so the job must not delete itself; JobPtr
    // owns it.
    job->setAutoDelete(false);
    // Without a usable credential store the job then fails instead of writing the secret in plain
    // text.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end, even if it ends before we get to wait.
QCoro::Task<> run(QKeychain::Job* job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
}

SecureStoreError jobError(const char* operation, const QString& key, const QKeychain::Job& job)
{
    return SecureStoreError(QStringLiteral("%1 of %2 failed (%3): %4")
                                .arg(QLatin1String(operation), key)
                                .arg(int(job.error()))
                                .arg(job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readRaw(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // A missing entry is an answer, not a failure; loadIndex() relies on this at first use, when
    // no index exists yet.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw jobError("read", key, *job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::writeRaw(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw jobError("write", key, *job);
}

QCoro::Task<> KeychainSecureStore::deleteRaw(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // Deleting what is not there counts as success, so a deletion can be repeated after a partial
    // failure.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobError("delete", key, *job);
}

QCoro::Task<QStringList> KeychainSecureStore::loadIndex()
{
    if (m_index) {
        QStringList cached = *m_index; // a copy: QCoro 0.8 moves from a returned lvalue
        co_return cached;
    }
    std::optional<QString> text = co_await readRaw(indexKey);
    QStringList keys;
    if (text) {
        const QJsonArray array = QJsonDocument::fromJson(text->toUtf8()).array();
        for (const QJsonValue& entry : array) {
            if (entry.isString())
                keys.append(entry.toString());
        }
    }
    // Reached only when the read succeeded: after an error m_index stays unset and the next call
    // reads again.
    m_index = keys;
    co_return keys;
}

QCoro::Task<> KeychainSecureStore::saveIndex(QStringList keys)
{
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
    co_await writeRaw(indexKey, text);
    // Updated only after the write went through, so a failed save leaves the cache at the last
    // stored list.
    m_index = keys;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readEntry(QString key)
{
    std::optional<QString> value = co_await readRaw(key);
    co_return value;
}

QCoro::Task<> KeychainSecureStore::addToIndex(QString key)
{
    QStringList keys = co_await loadIndex();
    // Overwriting a known key needs no index write: with ["a"] stored, writing "a" stops here,
    // while writing "b" saves ["a","b"].
    if (keys.contains(key))
        co_return;
    keys.append(key);
    co_await saveIndex(keys);
}

QCoro::Task<> KeychainSecureStore::writeEntry(QString key, QString value)
{
    co_await writeRaw(key, value);
    std::exception_ptr indexError;
    try {
        co_await addToIndex(key);
    } catch (...) {
        indexError = std::current_exception();
    }
    if (!indexError)
        co_return;
    // A secret the index does not name would outlive every deleteAll: take it back.
    try {
        co_await deleteRaw(key);
    } catch (const SecureStoreError& error) {
        qCWarning(lcStorage).noquote() << ">>>>> [SECSTORE] key=" + key
                + " stays stored outside the index: " + error.text();
    }
    // The caller gets the index error whether or not the value could be taken back, since the
    // write as a whole did not succeed.
    std::rethrow_exception(indexError);
}

QCoro::Task<> KeychainSecureStore::deleteEntry(QString key)
{
    // If this throws, the key is still in the index, so a later deleteAll finds the secret again.
    co_await deleteRaw(key);
    QStringList keys = co_await loadIndex();
    if (keys.removeAll(key) > 0)
        co_await saveIndex(keys);
}

QCoro::Task<> KeychainSecureStore::deleteAllEntries()
{
    // Dropping the cache makes the sweep work from the list in the credential store itself.
    m_index.reset();
    const QStringList keys = co_await loadIndex();
    QStringList left;
    for (const QString& key : keys) {
        try {
            co_await deleteRaw(key);
        } catch (const SecureStoreError&) {
            // One stubborn key does not stop the sweep. With a, b and c indexed and b failing, a
            // and c are removed, ["b"] is saved as the new index and the error names b.
            left.append(key);
        }
    }
    if (left.isEmpty()) {
        // The index goes last: removed earlier, it would leave the remaining secrets without a
        // record after an interruption.
        co_await deleteRaw(indexKey);
        m_index = QStringList();
        co_return;
    }
    co_await saveIndex(left);
    throw SecureStoreError(QStringLiteral("could not delete ") + left.join(QStringLiteral(", ")));
}

} // namespace korvane
