/*
 * Holds the state behind an item's comments, tags, lock and versions. Changes share one path:
 * check the held state where the change depends on it, send the request, then read the result back
 * from the service, so the list shown is the service's and not a local guess. Failures end
 * differently: comments return to the list they had, while the others publish an error state. A
 * downloaded version goes to a file and publishes no state.
 */
#include "features/collaboration/application/item_collaboration_cubits.h"

#include "core/common/local_file_name.h"
#include "core/common/reserved_file.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "platform_adapter/platform_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <stdexcept>
#include <utility>

namespace korvane {

// ---- comments

ItemCommentsCubit::ItemCommentsCubit(
    CommentsRemoteDatasource& remote, QString driveId, QString itemId, QObject* parent)
    : StateHolder<ItemCommentsState>(ItemCommentsLoading {}, parent)
    , m_remote(remote)
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
{
}

QCoro::Task<> ItemCommentsCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(ItemCommentsLoading {});
    try {
        const QList<FileComment> comments = co_await m_remote.list(m_driveId, m_itemId);
        if (alive)
            publish(ItemCommentsLoaded { comments, false });
    } catch (const Failure& failure) {
        if (alive)
            publish(ItemCommentsError { failure });
    }
}

QCoro::Task<bool> ItemCommentsCubit::add(QString text)
{
    // Not a coroutine itself: it hands back the task of change(), which owns the arguments moved
    // into it.
    return change(Change::Add, QString(), std::move(text));
}

QCoro::Task<> ItemCommentsCubit::update(QString commentId, QString text)
{
    // Awaited here because change() yields a bool and this method yields nothing.
    const bool done = co_await change(Change::Update, std::move(commentId), std::move(text));
    Q_UNUSED(done);
}

QCoro::Task<> ItemCommentsCubit::remove(QString commentId)
{
    const QString noText;
    const bool done = co_await change(Change::Remove, std::move(commentId), noText);
    Q_UNUSED(done);
}

std::optional<Failure> ItemCommentsCubit::takeLastError()
{
    // Reading clears the error, so one failure is reported once.
    return std::exchange(m_lastError, std::nullopt);
}

// Returns true once the service has taken the change. False covers a refusal as well as a call
// that sent nothing: blank text, no loaded list, a change already running, or an edit without
// effect.
QCoro::Task<bool> ItemCommentsCubit::change(Change kind, QString commentId, QString text)
{
    const QString trimmed = text.trimmed();
    // A removal carries no text and skips this check.
    if (kind != Change::Remove && trimmed.isEmpty())
        co_return false;
    const ItemCommentsLoaded* loaded = as<ItemCommentsLoaded>();
    // One change at a time; a second call during the first is dropped, not queued.
    if (!loaded || loaded->busy)
        co_return false;
    // A copy, for two reasons: `loaded` points into the state that publish() replaces, and the
    // catch block needs the list to put back.
    const QList<FileComment> before = loaded->comments;
    if (kind == Change::Update) {
        // An edit that leaves the message as it was sends nothing.
        for (const FileComment& comment : before) {
            // Compared with the trimmed text, so adding only spaces around a message counts as no
            // edit.
            if (comment.id == commentId && comment.message.value_or(QString()) == trimmed)
                co_return false;
        }
    }
    const LifetimeGuard::Watch alive = watch();
    publish(ItemCommentsLoaded { before, true });
    try {
        if (kind == Change::Add)
            co_await m_remote.create(m_driveId, m_itemId, trimmed);
        else if (kind == Change::Update)
            co_await m_remote.update(commentId, m_driveId, m_itemId, trimmed);
        else
            co_await m_remote.remove(commentId, m_driveId, m_itemId);
        // The change went through although nobody is left to show it to, hence true.
        if (!alive)
            co_return true;
        const QList<FileComment> comments = co_await m_remote.list(m_driveId, m_itemId);
        if (alive)
            publish(ItemCommentsLoaded { comments, false });
        co_return true;
    } catch (const Failure& failure) {
        if (!alive)
            co_return false;
        // Only an addition leaves its failure for takeLastError(); a refused edit or removal just
        // brings the old list back.
        if (kind == Change::Add)
            m_lastError = failure;
        // Clearing the busy flag here matters as much as the list: while it is set, every further
        // change is turned away.
        publish(ItemCommentsLoaded { before, false });
    }
    co_return false;
}

// ---- tags

ItemTagsCubit::ItemTagsCubit(TagRemoteDatasource& remote, QObject* parent)
    : StateHolder<ItemTagsState>(ItemTagsInitial {}, parent)
    , m_remote(remote)
{
}

std::optional<QString> ItemTagsCubit::acceptedName(const QString& typed)
{
    const QString name = typed.trimmed();
    // A name of exactly kMaxNameLength passes. The length is counted after trimming, in UTF-16
    // units, so some emoji count as two.
    if (name.isEmpty() || name.size() > TagRemoteDatasource::kMaxNameLength)
        return std::nullopt;
    return name;
}

QCoro::Task<> ItemTagsCubit::load(QString driveId, QString itemId)
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(ItemTagsLoading {});
    try {
        const QList<FileTag> tags = co_await m_remote.list(driveId, itemId);
        if (alive && current)
            publish(ItemTagsLoaded { tags, false });
    } catch (const Failure& failure) {
        if (alive && current)
            publish(ItemTagsError { failure });
    }
}

QCoro::Task<> ItemTagsCubit::add(QString driveId, QString itemId, QString name)
{
    return change(true, std::move(driveId), std::move(itemId), std::move(name));
}

QCoro::Task<> ItemTagsCubit::remove(QString driveId, QString itemId, QString name)
{
    return change(false, std::move(driveId), std::move(itemId), std::move(name));
}

// Serves both directions. Does nothing unless a list is loaded, since the busy state it publishes
// needs the tags to go on showing.
QCoro::Task<> ItemTagsCubit::change(bool adding, QString driveId, QString itemId, QString name)
{
    const ItemTagsLoaded* loaded = as<ItemTagsLoaded>();
    if (!loaded)
        co_return;
    // A removal sends the name as given, so a tag that the entry rule would refuse can still be
    // taken off.
    const std::optional<QString> accepted = adding ? acceptedName(name) : std::optional<QString>(name);
    if (!accepted)
        co_return;
    const LifetimeGuard::Watch alive = watch();
    publish(ItemTagsLoaded { loaded->tags, true });
    std::optional<Failure> failed;
    try {
        if (adding)
            co_await m_remote.add(driveId, itemId, *accepted);
        else
            co_await m_remote.remove(driveId, itemId, *accepted);
    } catch (const Failure& failure) {
        failed = failure;
    }
    if (!alive)
        co_return;
    if (failed) {
        m_loads.renew(); // a reload still on its way must not hide the failure
        publish(ItemTagsError { *failed });
        co_return;
    }
    // Reads the tags again, which also ends the busy state.
    co_await load(driveId, itemId);
}

// ---- lock

ItemLockCubit::ItemLockCubit(LockRemoteDatasource& remote, UserIdFunction userId, QObject* parent)
    : StateHolder<ItemLockState>(ItemLockInitial {}, parent)
    , m_remote(remote)
    , m_userId(std::move(userId))
{
}

QCoro::Task<> ItemLockCubit::load(QString driveId, QString itemId)
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(ItemLockLoading {});
    try {
        const std::optional<FileLock> lock = co_await m_remote.get(driveId, itemId);
        // Checked before m_userId is touched, because a member of a destroyed cubit must not be
        // read.
        if (!alive || !current)
            co_return;
        // Without a function there is no user id; isOwnedBy() is then asked with nullopt.
        const std::optional<QString> me = m_userId ? m_userId() : std::nullopt;
        // Ownership is settled here, at load time, and change() relies on this flag. An item
        // without a lock is never "mine".
        publish(ItemLockLoaded { lock, lock.has_value() && lock->isOwnedBy(me), false });
    } catch (const Failure& failure) {
        if (alive && current)
            publish(ItemLockError { failure });
    }
}

QCoro::Task<> ItemLockCubit::lock(QString driveId, QString itemId)
{
    return change(Change::Lock, std::move(driveId), std::move(itemId));
}

QCoro::Task<> ItemLockCubit::extend(QString driveId, QString itemId)
{
    return change(Change::Extend, std::move(driveId), std::move(itemId));
}

QCoro::Task<> ItemLockCubit::unlock(QString driveId, QString itemId)
{
    return change(Change::Unlock, std::move(driveId), std::move(itemId));
}

QCoro::Task<> ItemLockCubit::change(Change kind, QString driveId, QString itemId)
{
    const ItemLockLoaded* loaded = as<ItemLockLoaded>();
    if (!loaded || loaded->busy)
        co_return;
    // Another's lock is never extended nor lifted from here.
    const bool allowed = kind == Change::Lock ? !loaded->lock.has_value() : (loaded->lock.has_value() && loaded->isMine);
    // Locking needs an item without a lock; extending and unlocking need a lock that is the user's
    // own. Anything else returns without a change of state.
    if (!allowed)
        co_return;
    // Copied so that the lock and its owner stay on show while the request runs.
    ItemLockLoaded busy = *loaded;
    busy.busy = true;
    const LifetimeGuard::Watch alive = watch();
    publish(busy);
    std::optional<Failure> failed;
    try {
        if (kind == Change::Lock) {
            const std::optional<FileLock> made = co_await m_remote.lock(driveId, itemId);
            // The lock returned is not used: load() below reads it back and works out the
            // ownership again.
            Q_UNUSED(made);
        } else if (kind == Change::Extend) {
            const std::optional<FileLock> refreshed = co_await m_remote.refresh(driveId, itemId);
            Q_UNUSED(refreshed);
        } else {
            co_await m_remote.unlock(driveId, itemId);
        }
    } catch (const Failure& failure) {
        failed = failure;
    }
    if (!alive)
        co_return;
    if (failed) {
        // The state is no longer Loaded after this, so further lock calls do nothing until load()
        // succeeds.
        publish(ItemLockError { *failed });
        co_return;
    }
    co_await load(driveId, itemId);
}

// ---- versions

namespace {

QString versionNameWithCounter(const QString& fileName, int counter)
{
    // Counter 0 stands for the plain name.
    if (counter <= 0)
        return fileName;
    // The counter goes before the last dot only: "v3_a.tar.gz" with counter 2 becomes "v3_a.tar
    // (2).gz".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(counter);
    // "v3_Rapport (1).docx"; a name whose only dot leads ("v3_.env") keeps it whole.
    if (dot <= 0)
        return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

} // namespace

VersionsCubit::VersionsCubit(VersionRemoteDatasource& remote, const PlatformPaths& paths, QObject* parent)
    : StateHolder<VersionsState>(VersionsInitial {}, parent)
    , m_remote(remote)
    , m_paths(paths)
{
}

QString VersionsCubit::versionsFolder() const
{
    // Only builds the path; downloadToDocuments() creates the folder.
    return QDir(m_paths.documentsDir()).filePath(QStringLiteral("korvane/versions"));
}

// The name keeps every part of the item's name: the characters no file name may hold,
// the separators among them, each become "_" ("Rapport: T1/T2.docx" is saved as
// "v3_Rapport_ T1_T2.docx"). What is left then follows the rule of every file written
// under a name from the service (controls, direction marks, the byte budget; "." or
// ".." give "version.bin"), so it stays one file of the versions folder.
QString VersionsCubit::savedFileName(const QString& itemName, qint64 versionNumber)
{
    static const QString kFallback = QStringLiteral("version.bin");
    QString name = itemName.trimmed();
    if (name.isEmpty())
        name = kFallback;
    for (const QChar refused : QStringLiteral("\\/:*?\"<>|"))
        name.replace(refused, QLatin1Char('_'));
    // The byte budget covers the item's name alone. The "v3_" prefix comes on top of it, as does a
    // counter added later, so kMaxSavedNameBytes must leave room for both.
    return QStringLiteral("v%1_").arg(versionNumber) + localFileName(name, kMaxSavedNameBytes, kFallback);
}

QCoro::Task<> VersionsCubit::load(QString driveId, QString itemId)
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(VersionsLoading {});
    try {
        const QList<FileVersion> versions = co_await m_remote.list(driveId, itemId);
        if (alive && current)
            publish(VersionsLoaded { versions });
    } catch (const Failure& failure) {
        if (alive && current)
            publish(VersionsError { failure });
    }
}

QCoro::Task<> VersionsCubit::setPinned(QString driveId, QString itemId, qint64 versionNumber, bool pinned)
{
    // The kinds afterChange() knows are 1 for pin, 2 for unpin and 3 for restore.
    return afterChange(pinned ? 1 : 2, std::move(driveId), std::move(itemId), versionNumber);
}

QCoro::Task<> VersionsCubit::restore(QString driveId, QString itemId, qint64 versionNumber)
{
    return afterChange(3, std::move(driveId), std::move(itemId), versionNumber);
}

// Needs no loaded list, unlike the changes of tags and lock. Any kind other than 1 or 2 restores,
// so a new kind needs its own branch before the last one.
QCoro::Task<> VersionsCubit::afterChange(int kind, QString driveId, QString itemId, qint64 versionNumber)
{
    const LifetimeGuard::Watch alive = watch();
    std::optional<Failure> failed;
    try {
        if (kind == 1)
            co_await m_remote.pin(driveId, itemId, versionNumber);
        else if (kind == 2)
            co_await m_remote.unpin(driveId, itemId, versionNumber);
        else
            co_await m_remote.restore(driveId, itemId, versionNumber);
    } catch (const Failure& failure) {
        failed = failure;
    }
    if (!alive)
        co_return;
    if (failed) {
        // Makes a load still on its way stale, so its late answer cannot replace the error
        // published next.
        m_loads.renew();
        publish(VersionsError { *failed });
        co_return;
    }
    co_await load(driveId, itemId);
}

// Saves one version under a free name and returns the path given by fillReservedFile(). No state
// is published and nothing is caught here: a failure reaches the caller through the task.
QCoro::Task<QString> VersionsCubit::downloadToDocuments(
    QString driveId, QString fileName, QString itemId, qint64 versionNumber)
{
    const QString wanted = versionsFolder();
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(wanted))
        throw std::runtime_error("cannot create the versions folder: " + wanted.toStdString());
    // Must follow mkpath(): the canonical path of a folder that does not exist is empty. It also
    // resolves symbolic links.
    const QString folder = QFileInfo(wanted).canonicalFilePath();
    const QString savedName = savedFileName(fileName, versionNumber);
    // The name is reserved before the transfer starts. The callback supplies the candidate for
    // each counter, up to kMaxCounter.
    ReservedFile files = reserveFreeFile(
        folder, [&savedName](int counter) { return versionNameWithCounter(savedName, counter); }, kMaxCounter);
    // The transfer captures the datasource and copies of the ids, not the cubit, so the cubit may
    // go away while it runs. The datasource must live until it ends.
    VersionRemoteDatasource* remote = &m_remote;
    // Bound to locals: temporaries inside a co_await expression may be freed too early.
    std::function<QCoro::Task<>(QFile*)> fill = [remote, driveId, itemId, versionNumber](QFile* part) {
        return remote->fetchVersionContent(driveId, itemId, versionNumber, part);
    };
    const QString what = QStringLiteral("version");
    const QString saved = co_await fillReservedFile(std::move(files), std::move(fill), what);
    co_return saved;
}

} // namespace korvane

#include "moc_item_collaboration_cubits.cpp"
