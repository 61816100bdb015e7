#include "features/sync/application/outbox_push_service.h"

#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/sha256_stream.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/table_types.h"
#include "features/sync/application/content_update_base.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/domain/replaced_version_source.h"
#include "features/sync/domain/sync_log.h"
#include "shared_models/failure.h"
#include "shared_models/files_repository.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace korvane {

namespace {

// What tells a file rewritten or replaced while it was read: which file it is, its
// size, and its times to the nanosecond.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::pair<qint64, qint64> modified;
    std::pair<qint64, qint64> changed;

    bool operator==(const FileStamp&) const = default;

    static std::optional<FileStamp> of(const QString& path)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        return FileStamp { info.st_dev, info.st_ino, info.st_size, { info.st_mtim.tv_sec, info.st_mtim.tv_nsec },
            { info.st_ctim.tv_sec, info.st_ctim.tv_nsec } };
    }
};

// A push that cannot be sent as it stands; its message is the failure text.
class OutboxEntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString requiredText(const QJsonObject& payload, const QString& member)
{
    const QJsonValue value = payload.value(member);
    if (!value.isString())
        throw OutboxEntryError(QStringLiteral("Champ manquant dans l'operation: %1").arg(member).toStdString());
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& payload, const QString& member)
{
    const QJsonValue value = payload.value(member);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString requiredItem(const SyncJournalData& entry)
{
    if (!entry.itemId || entry.itemId->isEmpty())
        throw OutboxEntryError("Operation sans identifiant d'element");
    return *entry.itemId;
}

// Whether the failure says nothing about the entry itself: the service was not reached,
// was down or asked to wait, or the session was being renewed. Sending the same entry
// later can succeed, so such a failure must not bring the entry closer to giving up.
bool outboxFailureIsTransient(const Failure& failure)
{
    switch (failure.kind()) {
    case FailureKind::Network:
    case FailureKind::RateLimit:
    case FailureKind::Auth:
        return true;
    case FailureKind::Server:
        return failure.statusCode().value_or(500) != 507;
    case FailureKind::Unknown:
        // Cancelled or broken off inside the HTTP client, not answered by the service.
        return failure.cause() != nullptr;
    default:
        return false;
    }
}

QString failureTextOf(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
        const QString text = QString::fromLatin1(Failure::kindName(failure->kind()));
        if (failure->kind() == FailureKind::Forbidden)
            return OutboxPushService::permissionPrefix + text;
        if (failure->kind() == FailureKind::Server && failure->statusCode() == 507)
            return OutboxPushService::quotaPrefix + text;
        if (outboxFailureIsTransient(*failure))
            return OutboxPushService::unreachablePrefix + text;
        return text;
    }
    return QString::fromUtf8(error.what());
}

// A replaced version on its way to a file: hashed as its bytes go by, so it is read
// once and never held whole in memory.
class ReplacedVersionSpool final : public QIODevice {
public:
    explicit ReplacedVersionSpool(const QString& path)
        : m_file(path)
    {
    }
    ~ReplacedVersionSpool() override { m_file.close(); }

    bool open(OpenMode mode) override
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    // The SHA-256 of every byte written, once they are all in the file; none when a
    // write failed.
    std::optional<QString> finish()
    {
        const bool written = !m_failed && m_file.flush() && m_file.error() == QFileDevice::NoError;
        m_file.close();
        QIODevice::close();
        if (!written)
            return std::nullopt;
        return QString::fromLatin1(m_hash.finishHex());
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 written = m_file.write(data, size);
        if (written != size) {
            m_failed = true;
            return -1;
        }
        m_hash.update(data, std::size_t(size));
        return written;
    }

private:
    QFile m_file;
    Sha256Stream m_hash;
    bool m_failed = false;
};

} // namespace

OutboxPushService::OutboxPushService(
    SyncJournalStore& journal, FilesRepository& files, const Clock& clock, CurrentUserId currentUserId)
    : m_journal(journal)
    , m_files(files)
    , m_clock(clock)
    , m_currentUserId(std::move(currentUserId))
{
}

std::chrono::seconds OutboxPushService::backoffFor(int attempts, const QString& lastError)
{
    constexpr qint64 day = 86'400;
    qint64 delay = 25;
    for (int i = 0; i < attempts && delay < day; ++i)
        delay = std::min(delay * 5, day);
    if (lastError.startsWith(permissionPrefix) || lastError.startsWith(quotaPrefix))
        delay = std::min<qint64>(delay, 3'600);
    return std::chrono::seconds(delay);
}

QCoro::Task<int> OutboxPushService::drain()
{
    // Read first, so that a sign-in queued after this run began cannot come before it.
    const std::optional<QString> owner = co_await m_journal.tablesOwner();
    // Another account's edits must not go out under the signed-in session either.
    if (m_currentUserId)
        AccountStateStore::requireSignedInHolds(owner, m_currentUserId());
    // Of the type the writes take: a conversion in an awaited call's arguments would make
    // a temporary there, which this compiler can destroy twice.
    const std::optional<TablesHeldBy> heldBy = TablesHeldBy { owner };
    const bool recover = m_recoveredFor != std::optional<std::optional<QString>>(owner);
    m_recoveredFor = owner;
    bool cutOff = false;
    int pushed = 0;
    try {
        pushed = co_await pushDue(recover, heldBy);
    } catch (const TablesChangedHands&) {
        cutOff = true;
    }
    if (cutOff) {
        // The entry the run held stays in flight: the next drain of its account takes
        // it back.
        m_recoveredFor.reset();
        throw TablesChangedHands();
    }
    co_return pushed;
}

QCoro::Task<int> OutboxPushService::pushDue(bool recover, std::optional<TablesHeldBy> heldBy)
{
    const QDateTime now = m_clock.nowUtc();
    const std::vector<SyncJournalData> entries = co_await m_journal.takeDue(recover, now, maxAttempts, heldBy);

    // One entry at a time, each claimed only when its turn comes: a conflict choice made
    // while it waited (the service's version kept, or both) is what the service gets.
    int pushed = 0;
    for (const SyncJournalData& entry : entries) {
        const bool claimed = co_await m_journal.claim(entry.seq, heldBy);
        if (!claimed)
            continue;
        QString failureText;
        Dispatched dispatched;
        try {
            dispatched = co_await dispatch(entry, heldBy);
        } catch (const TablesChangedHands&) {
            throw;
        } catch (const std::exception& failure) {
            failureText = failureTextOf(failure);
            if (failureText.isEmpty())
                failureText = QStringLiteral("Erreur inconnue");
        }
        QCoro::Task<bool> closing = close(entry, failureText, std::move(dispatched), heldBy);
        const bool went = co_await std::move(closing);
        if (went)
            ++pushed;
    }
    co_return pushed;
}

QCoro::Task<bool> OutboxPushService::close(
    SyncJournalData entry, QString failureText, Dispatched dispatched, std::optional<TablesHeldBy> heldBy)
{
    if (!failureText.isEmpty()) {
        co_await markFailed(entry, failureText, heldBy);
        co_return false;
    }
    if (dispatched.sent && dispatched.content) {
        QCoro::Task<bool> marking = markContentPushed(entry, std::move(*dispatched.content), heldBy);
        const bool closed = co_await std::move(marking);
        co_return closed;
    }
    if (dispatched.sent) {
        QCoro::Task<bool> marking = m_journal.markDone(entry.seq, entry.itemId, heldBy);
        const bool closed = co_await std::move(marking);
        co_return closed;
    }
    co_await closeAsConflict(entry, heldBy);
    co_return false;
}

QCoro::Task<OutboxPushService::Dispatched> OutboxPushService::dispatch(SyncJournalData entry, std::optional<TablesHeldBy> heldBy)
{
    const QJsonObject payload = QJsonDocument::fromJson(entry.payload.toUtf8()).object();
    const QString& drive = entry.driveId;
    const std::optional<SyncJournalOp> op = syncJournalOpFromText(entry.opType);
    if (!op)
        throw OutboxEntryError((unsupportedOperation + entry.opType).toStdString());
    if (*op == SyncJournalOp::CreateFolder) {
        const QString name = requiredText(payload, QStringLiteral("name"));
        const QString parentId = requiredText(payload, QStringLiteral("parentId"));
        const DriveItem created = co_await m_files.createFolder(drive, name, parentId);
        Q_UNUSED(created);
    } else if (*op == SyncJournalOp::Rename) {
        const QString item = requiredItem(entry);
        const QString newName = requiredText(payload, QStringLiteral("newName"));
        const DriveItem renamed = co_await m_files.renameItem(drive, item, newName);
        Q_UNUSED(renamed);
    } else if (*op == SyncJournalOp::Move) {
        const QString item = requiredItem(entry);
        const QString newParentId = requiredText(payload, QStringLiteral("newParentId"));
        const DriveItem moved = co_await m_files.moveItem(drive, item, newParentId);
        Q_UNUSED(moved);
    } else if (*op == SyncJournalOp::Trash || *op == SyncJournalOp::Delete) {
        const QString item = requiredItem(entry);
        co_await m_files.deleteItem(drive, item);
    } else if (*op == SyncJournalOp::UpdateContent) {
        const QString item = requiredItem(entry);
        const QString recordedPath = requiredText(payload, QStringLiteral("localPath"));
        const std::optional<QString> mimeType = optionalText(payload, QStringLiteral("mimeType"));
        const QString localPath
            = m_contentBase ? m_contentBase->currentPath(drive, item, recordedPath) : recordedPath;
        BaseLook look;
        if (m_contentBase) {
            look = co_await lookAtBase(drive, item, localPath);
            if (look.superseded)
                co_return Dispatched { .sent = false };
            if (look.alreadyThere) {
                const DriveItem& current = *look.alreadyThere;
                qCInfo(lcLocalSync) << "contenu deja au service, rien a envoyer:" << item;
                std::optional<LocalMirrorRecord> row
                    = m_contentBase->contentPushed(drive, localPath, item, current.contentHash);
                co_return Dispatched { .content = PushedContent { current.contentHash.value_or(QString()),
                                           current.currentVersion, current.size, std::move(row) } };
            }
        }
        const std::optional<FileStamp> before = FileStamp::of(localPath);
        const DriveItem updated = co_await m_files.updateContent(drive, localPath, item, mimeType);
        // The file is read as the request goes: written meanwhile, the bytes sent may be
        // no version it ever had. They stay the service's until the file goes again.
        const std::optional<FileStamp> after = FileStamp::of(localPath);
        const bool changedWhileSent = before && (!after || *before != *after);
        if (changedWhileSent) {
            qCInfo(lcLocalSync) << "fichier modifie pendant son envoi, envoye de nouveau:" << localPath;
            if (after) {
                QCoro::Task<> again = sendContentAgain(entry, heldBy);
                co_await std::move(again);
            }
        }
        // What the service answered is the base of the next edit, in the cached tree too:
        // left at the version before, the next look at an edited file would take the
        // user's own push for another client's write.
        PushedContent pushed { updated.contentHash.value_or(QString()), updated.currentVersion, updated.size, {} };
        if (m_contentBase) {
            if (changedWhileSent)
                pushed.mirrorRow
                    = m_contentBase->contentPushedWhileChanged(drive, localPath, item, updated.contentHash);
            else
                pushed.mirrorRow = m_contentBase->contentPushed(drive, localPath, item, updated.contentHash);
            co_await keepReplacedVersions(entry, localPath, look, updated, heldBy);
        }
        co_return Dispatched { .content = std::move(pushed) };
    } else if (*op == SyncJournalOp::CreateFork) {
        const std::optional<QString> source = optionalText(payload, QStringLiteral("sourceItemId"));
        const std::optional<QString> parentId = optionalText(payload, QStringLiteral("parentId"));
        const std::optional<QString> name = optionalText(payload, QStringLiteral("name"));
        // Without its source or its folder the fork has nowhere to go: nothing to send.
        if (source && parentId) {
            const DriveItem copy = co_await m_files.copyItem(drive, *source, name, *parentId);
            Q_UNUSED(copy);
        }
    }
    co_return Dispatched {};
}

QCoro::Task<OutboxPushService::BaseLook> OutboxPushService::lookAtBase(
    QString driveId, QString itemId, QString localPath)
{
    // The base is what the edit was made on; the cache may already hold a newer hash
    // from a pull, so only the mirror's record of the file answers. Without one there is
    // nothing to compare and the update goes as it always did.
    BaseLook look;
    look.base = co_await m_contentBase->baseHash(driveId, localPath);
    if (!look.base || !QFileInfo(localPath).isFile())
        co_return BaseLook {};
    const DriveItem current = co_await m_files.getItem(driveId, itemId);
    if (!current.contentHash)
        co_return BaseLook {};
    if (FileHasher::sameSha256(*current.contentHash, *look.base)) {
        look.version = current.currentVersion;
        co_return look;
    }
    // The service moved on to the very bytes of the file: this client's own update, sent
    // by a process that ended before it heard the answer. No conflict, nothing to send.
    const FileDigest digest = co_await m_hasher.sha256(localPath);
    if (digest.sha256 && FileHasher::sameSha256(*digest.sha256, *current.contentHash)) {
        look.alreadyThere = current;
        co_return look;
    }
    const bool kept = co_await m_contentBase->keepLocalAsConflict(driveId, localPath);
    if (!kept)
        throw OutboxEntryError(
            QStringLiteral("Version locale en conflit non mise a cote: %1").arg(localPath).toStdString());
    qCInfo(lcLocalSync) << "contenu modifie au service depuis la modification locale, non remplace:" << itemId;
    look.superseded = true;
    co_return look;
}

QCoro::Task<> OutboxPushService::keepReplacedVersions(
    SyncJournalData entry, QString localPath, BaseLook look, DriveItem updated, std::optional<TablesHeldBy> heldBy)
{
    // Our update should have made the version after the one looked at; a later number
    // means other writes landed in between and ours replaced them. Their bytes are still
    // in the service's history: each one that is neither ours nor the base becomes a
    // conflict copy. A version that cannot be fetched stays in that history.
    if (!m_replacedVersions || !look.version || !look.base || *look.version < 1
        || updated.currentVersion <= *look.version + 1)
        co_return;
    const QString driveId = entry.driveId;
    const QString itemId = entry.itemId.value_or(QString());
    const qint64 oldest = std::max(*look.version + 1, updated.currentVersion - maxReplacedVersions);
    bool kept = false;
    for (qint64 number = updated.currentVersion - 1; number >= oldest; --number) {
        // Beside the file, under the mirror's partial name: the watcher ignores it, a
        // crash leaves nothing a pull does not clear, and the conflict copy is made from
        // it by a rename on the same disk.
        const QString versionFile
            = MirrorDownloader::partialPathFor(localPath + QStringLiteral(".v") + QString::number(number));
        ReplacedVersionSpool spool(versionFile);
        if (!spool.open(QIODevice::WriteOnly)) {
            qCWarning(lcLocalSync) << "version remplacee non recuperee, fichier temporaire impossible:" << versionFile;
            continue;
        }
        bool fetched = true;
        try {
            co_await m_replacedVersions->fetchVersionContent(driveId, itemId, number, &spool);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "version remplacee non recuperee:" << itemId << number << error.what();
            fetched = false;
        }
        const std::optional<QString> hash = spool.finish();
        if (!fetched || !hash || FileHasher::sameSha256(*hash, *look.base)
            || (updated.contentHash && FileHasher::sameSha256(*hash, *updated.contentHash))) {
            if (fetched && !hash)
                qCWarning(lcLocalSync) << "version remplacee non ecrite:" << versionFile;
            QFile::remove(versionFile);
            continue;
        }
        const bool placed = co_await m_contentBase->keepReplacedAsConflict(driveId, localPath, versionFile, *hash);
        QFile::remove(versionFile);
        if (!placed) {
            qCWarning(lcLocalSync) << "version remplacee non mise a cote:" << itemId << number;
            continue;
        }
        qCInfo(lcLocalSync) << "version d'un autre client remplacee par l'envoi, copie de conflit:" << itemId << number;
        kept = true;
    }
    if (!kept)
        co_return;
    const QDateTime now = m_clock.nowUtc();
    co_await m_journal.recordConflict(entry.seq, itemId, ConflictDetector::kUpdateUpdate, now, heldBy);
}

QCoro::Task<> OutboxPushService::closeAsConflict(SyncJournalData entry, std::optional<TablesHeldBy> heldBy)
{
    // Every waiting content update of the item carries bytes that are now in the
    // conflict copy: none of them may replace the service's version.
    const QString itemId = entry.itemId.value_or(QString());
    const QDateTime now = m_clock.nowUtc();
    co_await m_journal.closeAsConflict(entry.seq, itemId, ConflictDetector::kUpdateUpdate, now, heldBy);
}

QCoro::Task<> OutboxPushService::sendContentAgain(SyncJournalData entry, std::optional<TablesHeldBy> heldBy)
{
    SyncJournalCompanion again = SyncJournalCompanion::insert({
        .opId = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .driveId = entry.driveId,
        .opType = entry.opType,
        .createdAt = m_clock.nowUtc(),
    });
    again.itemId = entry.itemId;
    again.payload = entry.payload;
    const bool appended = co_await m_journal.appendContentUpdate(std::move(again), heldBy);
    Q_UNUSED(appended);
}

QCoro::Task<bool> OutboxPushService::markContentPushed(
    SyncJournalData entry, PushedContent pushed, std::optional<TablesHeldBy> heldBy)
{
    const QDateTime now = m_clock.nowUtc();
    const QString itemId = entry.itemId.value_or(QString());
    QCoro::Task<bool> marking
        = m_journal.markContentPushed(entry.seq, itemId, std::move(pushed), now, std::move(heldBy));
    const bool closed = co_await std::move(marking);
    co_return closed;
}

QCoro::Task<> OutboxPushService::markFailed(SyncJournalData entry, QString failureText, std::optional<TablesHeldBy> heldBy)
{
    const bool refused = !failureText.startsWith(unreachablePrefix);
    const qint64 attempts = refused ? entry.attempts + 1 : entry.attempts;
    const QDateTime nextTry = m_clock.nowUtc().addSecs(backoffFor(int(entry.attempts), failureText).count());
    // The entry's file may have moved while it was in flight (its folder renamed), and
    // the push read the old path: with its new path it may go again at once.
    co_await m_journal.markFailed(entry.seq, attempts, failureText, entry.payload, nextTry, std::move(heldBy));
}

QCoro::Task<PushBlockedSummary> OutboxPushService::blockedSummary()
{
    const std::vector<SyncJournalData> withErrors = co_await m_journal.withErrors();
    PushBlockedSummary summary;
    for (const SyncJournalData& entry : withErrors) {
        const QString error = entry.lastError.value_or(QString());
        if (error.startsWith(quotaPrefix))
            ++summary.quotaBlocked;
        else if (error.startsWith(permissionPrefix))
            ++summary.permissionBlocked;
        else if (syncJournalStateFromText(entry.state) == SyncJournalState::Failed && entry.attempts >= maxAttempts)
            ++summary.failedForGood;
    }
    co_return summary;
}

} // namespace korvane
