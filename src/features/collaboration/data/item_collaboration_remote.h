#pragma once

#include "features/collaboration/domain/item_collaboration.h"
#include "features/sync/domain/replaced_version_source.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

// Errors of the HTTP client arrive as Failures (mapDioExceptionToFailure); an answer with
// a value of the wrong JSON type, or a comment without its ids, is a JsonFormatError.

// The flat thread of an item's comments.
class CommentsRemoteDatasource {
public:
    static constexpr int kPageSize = 50;

    explicit CommentsRemoteDatasource(HttpClient& client);
    virtual ~CommentsRemoteDatasource() = default;

    // Only the first page: there is no further one.
    virtual QCoro::Task<QList<FileComment>> list(QString driveId, QString itemId);
    virtual QCoro::Task<> create(QString driveId, QString itemId, QString message);
    virtual QCoro::Task<> update(QString commentId, QString driveId, QString itemId, QString message);
    virtual QCoro::Task<> remove(QString commentId, QString driveId, QString itemId);

    static FileComment commentFromJson(const QJsonObject& json);

private:
    HttpClient& m_client;
};

// The free-text tags of an item.
class TagRemoteDatasource {
public:
    static constexpr int kMaxNameLength = 64; // UTF-16 units, after trimming
    // The most tags of an item kept from an answer, each drawn as a chip.
    static constexpr int kMaxTags = 500;

    explicit TagRemoteDatasource(HttpClient& client);
    virtual ~TagRemoteDatasource() = default;

    virtual QCoro::Task<QList<FileTag>> list(QString driveId, QString itemId);
    virtual QCoro::Task<> add(QString driveId, QString itemId, QString name);
    // The name travels as one encoded path segment; a name that would resolve as a path
    // step of its own ("", "." or "..") is refused with a ValidationFailure.
    virtual QCoro::Task<> remove(QString driveId, QString itemId, QString name);

    static FileTag tagFromJson(const QJsonObject& json);
    // The path that removes `name`, or empty when no segment can carry it safely.
    static QString removalPath(const QString& driveId, const QString& itemId, const QString& name);

private:
    HttpClient& m_client;
};

// The lock of one file. An item without a lock is no error: absent.
class LockRemoteDatasource {
public:
    explicit LockRemoteDatasource(HttpClient& client);
    virtual ~LockRemoteDatasource() = default;

    // The status 404 also reads as no lock.
    virtual QCoro::Task<std::optional<FileLock>> get(QString driveId, QString itemId);
    virtual QCoro::Task<std::optional<FileLock>> lock(QString driveId, QString itemId);
    virtual QCoro::Task<std::optional<FileLock>> refresh(QString driveId, QString itemId);
    virtual QCoro::Task<> unlock(QString driveId, QString itemId);

    static FileLock lockFromJson(const QJsonObject& json);

private:
    QCoro::Task<std::optional<FileLock>> send(QByteArray method, QString driveId, QString itemId);

    HttpClient& m_client;
};

// The stored versions of a file, and the one source of their bytes: the sync engine
// recovers replaced versions through it too.
class VersionRemoteDatasource : public ReplacedVersionSource {
public:
    static constexpr int kPageSize = 100;

    VersionRemoteDatasource(HttpClient& client, const Clock& clock);

    virtual QCoro::Task<QList<FileVersion>> list(QString driveId, QString itemId);
    virtual QCoro::Task<> pin(QString driveId, QString itemId, qint64 versionNumber);
    virtual QCoro::Task<> unpin(QString driveId, QString itemId, qint64 versionNumber);
    virtual QCoro::Task<> restore(QString driveId, QString itemId, qint64 versionNumber);
    // Streams the bytes into the open sink as they arrive: a version is never held whole.
    QCoro::Task<> fetchVersionContent(QString driveId, QString itemId, qint64 versionNumber, QIODevice* sink) override;

    // A version without a readable date takes `now`.
    static FileVersion versionFromJson(const QJsonObject& json, const QDateTime& now);

private:
    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
