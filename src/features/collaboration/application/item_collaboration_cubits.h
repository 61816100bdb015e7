#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/application/item_collaboration_states.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class CommentsRemoteDatasource;
class LockRemoteDatasource;
class PlatformPaths;
class TagRemoteDatasource;
class VersionRemoteDatasource;

// One item's comment thread. One change at a time; a change asked for meanwhile is
// ignored. Every step checks that the holder is still open after each wait.
class ItemCommentsCubit : public StateHolder<ItemCommentsState> {
    Q_OBJECT
public:
    ItemCommentsCubit(CommentsRemoteDatasource& remote, QString driveId, QString itemId, QObject* parent = nullptr);

    QCoro::Task<> load();
    // True when the service accepted the comment: the composer keeps the text otherwise.
    QCoro::Task<bool> add(QString text);
    QCoro::Task<> update(QString commentId, QString text);
    QCoro::Task<> remove(QString commentId);

    // The failure of the last failed publication; taking it clears it.
    std::optional<Failure> takeLastError();

private:
    enum class Change { Add, Update, Remove };
    QCoro::Task<bool> change(Change kind, QString commentId, QString text);

    CommentsRemoteDatasource& m_remote;
    QString m_driveId;
    QString m_itemId;
    std::optional<Failure> m_lastError;
};

// The tags of the item the details panel shows; the ids come with each call.
class ItemTagsCubit : public StateHolder<ItemTagsState> {
    Q_OBJECT
public:
    explicit ItemTagsCubit(TagRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load(QString driveId, QString itemId);
    // Trims; an empty name or one over 64 UTF-16 units never reaches the service.
    QCoro::Task<> add(QString driveId, QString itemId, QString name);
    QCoro::Task<> remove(QString driveId, QString itemId, QString name);

    // The name `add` would send, or none when it must not be sent.
    static std::optional<QString> acceptedName(const QString& typed);

private:
    QCoro::Task<> change(bool adding, QString driveId, QString itemId, QString name);

    TagRemoteDatasource& m_remote;
    LifetimeGuard m_loads;
};

// The lock of one file. Extending needs a lock of one's own; without a signed-in user
// no lock is one's own.
class ItemLockCubit : public StateHolder<ItemLockState> {
    Q_OBJECT
public:
    using UserIdFunction = std::function<std::optional<QString>()>;

    ItemLockCubit(LockRemoteDatasource& remote, UserIdFunction userId, QObject* parent = nullptr);

    QCoro::Task<> load(QString driveId, QString itemId);
    QCoro::Task<> lock(QString driveId, QString itemId);
    QCoro::Task<> extend(QString driveId, QString itemId);
    QCoro::Task<> unlock(QString driveId, QString itemId);

private:
    enum class Change { Lock, Extend, Unlock };
    QCoro::Task<> change(Change kind, QString driveId, QString itemId);

    LockRemoteDatasource& m_remote;
    UserIdFunction m_userId;
    LifetimeGuard m_loads;
};

// The stored versions of one file, for one view.
class VersionsCubit : public StateHolder<VersionsState> {
    Q_OBJECT
public:
    static constexpr int kMaxCounter = 9999;
    // Of the 255 bytes of a file name, what "v<n>_" and " (9999)" leave.
    static constexpr int kMaxSavedNameBytes = 220;

    VersionsCubit(VersionRemoteDatasource& remote, const PlatformPaths& paths, QObject* parent = nullptr);

    QCoro::Task<> load(QString driveId, QString itemId);
    QCoro::Task<> setPinned(QString driveId, QString itemId, qint64 versionNumber, bool pinned);
    QCoro::Task<> restore(QString driveId, QString itemId, qint64 versionNumber);
    // Streams the version into "korvane/versions" of the documents folder as
    // "v<n>_<safe name>", or "v<n>_<safe name> (k)" when that name is taken: a saved file
    // is never overwritten, and a failed download leaves nothing behind. Returns the
    // full path; publishes no state; errors reach the caller.
    QCoro::Task<QString> downloadToDocuments(QString driveId, QString fileName, QString itemId, qint64 versionNumber);

    QString versionsFolder() const;
    // "v<n>_" and the name as every name from the service is written here
    // (localFileName); "version.bin" for a name that leaves nothing.
    static QString savedFileName(const QString& itemName, qint64 versionNumber);

private:
    QCoro::Task<> afterChange(int kind, QString driveId, QString itemId, qint64 versionNumber);

    VersionRemoteDatasource& m_remote;
    const PlatformPaths& m_paths;
    LifetimeGuard m_loads;
};

} // namespace korvane
