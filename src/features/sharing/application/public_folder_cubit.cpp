/*
 * Opens a public link as a folder or a single file, and browses, sorts, downloads and changes its
 * content within the link's rights. open() publishes a refusal, a password request or, through
 * routeAfterUnlock(), the ready state on which the other operations depend. Navigation and
 * successful changes go through list(), which fetches the folder again. Failures to open or list
 * become states, while refused or failed downloads and changes are thrown to the caller.
 * Coroutines work on copies of the state, since a publish during an await replaces it.
 */
#include "features/sharing/application/public_folder_cubit.h"

#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/domain/public_token.h"

#include <QFileInfo>
#include <algorithm>

namespace korvane {

namespace {

// Three-way comparison: negative when a comes first, 0 when equal. Names are compared in lower
// case, so "B" falls after "a".
int comparePublicEntries(const PublicFolderEntry& a, const PublicFolderEntry& b, PublicFolderSort sort)
{
    const auto byName = [](const PublicFolderEntry& x, const PublicFolderEntry& y) {
        return QString::compare(x.name.toLower(), y.name.toLower(), Qt::CaseSensitive);
    };
    int order = 0;
    switch (sort) {
    case PublicFolderSort::nameAsc:
    case PublicFolderSort::nameDesc:
        order = byName(a, b);
        break;
    case PublicFolderSort::sizeAsc:
    case PublicFolderSort::sizeDesc: {
        // An unknown size counts as -1, so it sorts before an empty file in ascending order and
        // last in descending order.
        const qint64 x = a.sizeBytes.value_or(-1);
        const qint64 y = b.sizeBytes.value_or(-1);
        order = x < y ? -1 : (x > y ? 1 : 0);
        break;
    }
    case PublicFolderSort::dateAsc:
    case PublicFolderSort::dateDesc:
        // An entry without a date sorts before dated ones in ascending order. Two without dates
        // are left equal for the name to decide.
        if (a.modifiedAt && b.modifiedAt)
            order = *a.modifiedAt < *b.modifiedAt ? -1 : (*b.modifiedAt < *a.modifiedAt ? 1 : 0);
        else if (a.modifiedAt || b.modifiedAt)
            order = a.modifiedAt ? 1 : -1;
        break;
    }
    if (sort == PublicFolderSort::nameDesc || sort == PublicFolderSort::sizeDesc || sort == PublicFolderSort::dateDesc)
        order = -order;
    // The name breaks ties after the reversal, so it stays ascending in every order: two files of
    // 5 bytes sorted by sizeDesc are still listed from A to Z.
    return order != 0 ? order : byName(a, b);
}

const QString kInvalidLinkText = QStringLiteral("Lien ou token invalide. Collez l'URL complete recue.");

} // namespace

Failure publicFailureOf(const std::exception_ptr& error)
{
    // Rethrowing is the way to recover the type behind the pointer, which must not be null. A
    // Failure keeps its kind; anything else becomes an UnknownFailure with the best text
    // available.
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const json::JsonFormatError& unreadable) {
        return UnknownFailure(unreadable.message());
    } catch (const std::exception& other) {
        return UnknownFailure(QString::fromUtf8(other.what()));
    } catch (...) {
        return UnknownFailure(QStringLiteral("Erreur inconnue"));
    }
}

bool publicLinkOpensOnStatus(const PublicLinkMetadata& metadata, const QDateTime& nowUtc)
{
    // Without a state from the service, only the expiry date can decide. With one, the date is
    // ignored and every state but the three below gives true.
    if (!metadata.state)
        return metadata.isExpired(nowUtc);
    switch (*metadata.state) {
    case PublicLinkState::loading:
    case PublicLinkState::ready:
    case PublicLinkState::passwordRequired:
        return false;
    default:
        return true;
    }
}

QList<PublicFolderEntry> sortPublicEntries(QList<PublicFolderEntry> entries, PublicFolderSort sort)
{
    // The sort is stable, so entries that compare equal keep the order they were received in.
    std::stable_sort(entries.begin(), entries.end(), [sort](const PublicFolderEntry& a, const PublicFolderEntry& b) {
        // Decided before the chosen order, so folders stay on top in descending orders too.
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return comparePublicEntries(a, b, sort) < 0;
    });
    return entries;
}

PublicFolderCubit::PublicFolderCubit(
    PublicConsumerRemoteDatasource& datasource, PublicDownloadSave save, const Clock& clock, QObject* parent)
    : StateHolder(PublicFolderInitial {}, parent)
    , m_datasource(datasource)
    , m_save(std::move(save))
    , m_clock(clock)
{
}

void PublicFolderCubit::publishOpenFailure(const std::exception_ptr& error)
{
    // Shared by open() and list(): whatever the failure, the reason given is invalid, and the
    // failure itself carries the detail.
    publish(PublicFolderError { publicFailureOf(error), PublicShareUnavailableReason::invalid });
}

QCoro::Task<> PublicFolderCubit::open(QString input)
{
    const std::optional<QString> token = extractPublicToken(input);
    if (!token) {
        publish(PublicFolderError { ValidationFailure(kInvalidLinkText), PublicShareUnavailableReason::invalid });
        co_return;
    }
    publish(PublicFolderLoading {});
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        const PublicLinkMetadata metadata = co_await m_datasource.getMetadata(*token);
        if (!alive)
            co_return;
        // Set by the branches that let the visitor straight in. The others publish their final
        // state themselves.
        bool unlock = false;
        if (!metadata.state) {
            // Expiry is tested before the password, so nobody is asked for the password of a link
            // that has expired.
            if (metadata.isExpired(m_clock.nowUtc()))
                publish(PublicFolderError { GoneFailure(QStringLiteral("Lien expire")), PublicShareUnavailableReason::expired });
            else if (metadata.passwordRequired)
                publish(PublicFolderPasswordRequired { *token, metadata, std::nullopt });
            else
                unlock = true;
        } else {
            // A value added to PublicLinkState needs a case here: without one nothing would be
            // published and the state would stay PublicFolderLoading.
            switch (*metadata.state) {
            case PublicLinkState::loading:
            case PublicLinkState::ready:
                unlock = true;
                break;
            case PublicLinkState::passwordRequired:
                publish(PublicFolderPasswordRequired { *token, metadata, std::nullopt });
                break;
            // These states are neither errors nor a password request. The state itself is handed
            // on so that the view can tell them apart.
            case PublicLinkState::authenticationRequired:
            case PublicLinkState::pendingApproval:
            case PublicLinkState::emailVerificationRequired:
            case PublicLinkState::otpRequired:
            case PublicLinkState::quotaExceeded:
            case PublicLinkState::downloadLimitReached:
                publish(PublicFolderConditional { *metadata.state });
                break;
            case PublicLinkState::accessDenied:
                publish(PublicFolderError {
                    ForbiddenFailure(QStringLiteral("Accès refusé")), PublicShareUnavailableReason::accessDenied });
                break;
            case PublicLinkState::expired:
                publish(PublicFolderError { GoneFailure(QStringLiteral("Lien expire ou indisponible")),
                    PublicShareUnavailableReason::expired });
                break;
            case PublicLinkState::revoked:
                publish(PublicFolderError {
                    GoneFailure(QStringLiteral("Lien revoque")), PublicShareUnavailableReason::invalid });
                break;
            case PublicLinkState::invalidToken:
                publish(PublicFolderError {
                    GoneFailure(QStringLiteral("Token invalide")), PublicShareUnavailableReason::invalid });
                break;
            }
        }
        // Awaited inside the try block, so a failure to list the root folder is published like a
        // failure to read the metadata.
        if (unlock)
            co_await routeAfterUnlock(*token, metadata, std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && alive)
        publishOpenFailure(error);
}

// Common end of open() and submitPassword(). A file is published at once, while a folder first
// needs its root listing. Exceptions are left to the caller, because the two report them
// differently. The parameters are taken by value so that they live as long as the coroutine.
QCoro::Task<> PublicFolderCubit::routeAfterUnlock(
    QString token, PublicLinkMetadata metadata, std::optional<QString> sessionToken)
{
    if (!metadata.isFolder) {
        publish(PublicFileReady { token, metadata, sessionToken });
        co_return;
    }
    const LifetimeGuard::Watch alive = watch();
    // No path means the root of the share.
    const QList<PublicFolderEntry> entries = co_await m_datasource.getChildren(token, sessionToken, std::nullopt);
    if (!alive)
        co_return;
    publish(PublicFolderReady { .token = token,
        .metadata = metadata,
        .pathSegments = {},
        .entries = sortPublicEntries(entries, PublicFolderSort::nameAsc),
        .sessionToken = sessionToken,
        .listing = false,
        .sort = PublicFolderSort::nameAsc,
        .uploading = false });
}

// Exchanges the password for a session, then continues as open() does for a link without one. Does
// nothing unless a password is being asked for.
QCoro::Task<> PublicFolderCubit::submitPassword(QString password)
{
    const PublicFolderPasswordRequired* asked = as<PublicFolderPasswordRequired>();
    if (!asked)
        co_return;
    const QString token = asked->token;
    const PublicLinkMetadata metadata = asked->metadata;
    publish(PublicFolderLoading {});
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        const PublicLinkSession session = co_await m_datasource.authenticate(token, password);
        if (!alive)
            co_return;
        co_await routeAfterUnlock(token, metadata, session.sessionToken);
    } catch (...) {
        error = std::current_exception();
    }
    // A failure returns to the password request with its cause, so the visitor can try again
    // without reopening the link. This also covers a listing that fails after the password was
    // accepted.
    if (error && alive)
        publish(PublicFolderPasswordRequired { token, metadata, publicFailureOf(error) });
}

// Fetches the folder at segments and publishes it with the token, session and sort order of ready.
// Every navigation and every change that succeeds ends here.
QCoro::Task<> PublicFolderCubit::list(PublicFolderReady ready, QStringList segments)
{
    // Numbers the listings so that only the latest one counts. If folder A is requested as 1 and
    // folder B as 2, a late answer for A finds m_listGeneration at 2 and is dropped.
    const quint64 generation = ++m_listGeneration;
    PublicFolderReady listing = ready;
    listing.listing = true;
    // The old path and entries stay in place with the listing flag set, so the view keeps its
    // content while waiting.
    publish(listing);
    const LifetimeGuard::Watch alive = watch();
    // The segments "a" and "b" are sent as "a/b". The root is sent as no path at all, not as an
    // empty one.
    const std::optional<QString> path
        = segments.isEmpty() ? std::nullopt : std::optional<QString>(segments.join(QLatin1Char('/')));
    std::exception_ptr error;
    try {
        const QList<PublicFolderEntry> entries = co_await m_datasource.getChildren(ready.token, ready.sessionToken, path);
        if (!alive || generation != m_listGeneration)
            co_return;
        PublicFolderReady listed = ready;
        listed.pathSegments = segments;
        listed.entries = sortPublicEntries(entries, ready.sort);
        listed.listing = false;
        // list() also ends an upload: uploadWith() leaves the flag set on success and relies on
        // this to clear it.
        listed.uploading = false;
        publish(listed);
    } catch (...) {
        error = std::current_exception();
    }
    // The failure of an outdated listing is dropped like its answer. That of the latest one
    // replaces the folder with an error state.
    if (error && alive && generation == m_listGeneration)
        publishOpenFailure(error);
}

QCoro::Task<> PublicFolderCubit::enterFolder(QString name)
{
    const PublicFolderReady* ready = as<PublicFolderReady>();
    if (!ready)
        co_return;
    // Copied because list() publishes at once, which replaces the state ready points to.
    const PublicFolderReady from = *ready;
    QStringList segments = from.pathSegments;
    segments.append(name);
    co_await list(from, segments);
}

QCoro::Task<> PublicFolderCubit::navigateToDepth(int depth)
{
    const PublicFolderReady* ready = as<PublicFolderReady>();
    // The depth is the number of segments to keep. In a/b/c, 0 leads to the root and 1 to a, while
    // 3 is the current folder and is ignored.
    if (!ready || depth < 0 || depth >= ready->pathSegments.size())
        co_return;
    const PublicFolderReady from = *ready;
    const QStringList segments = from.pathSegments.mid(0, depth);
    co_await list(from, segments);
}

void PublicFolderCubit::setSort(PublicFolderSort sort)
{
    const PublicFolderReady* ready = as<PublicFolderReady>();
    if (!ready || ready->sort == sort)
        return;
    PublicFolderReady sorted = *ready;
    sorted.sort = sort;
    // Reorders the entries already held, without a new request.
    sorted.entries = sortPublicEntries(sorted.entries, sort);
    publish(sorted);
}

// Saves one file and returns where it was stored. The published state does not change, and
// failures reach the caller as exceptions. path locates the file inside a shared folder.
QCoro::Task<QString> PublicFolderCubit::downloadFile(QString fileName, std::optional<QString> path)
{
    QString token;
    std::optional<QString> session;
    PublicLinkMetadata metadata;
    // Either ready state will do, a folder or a single file. The token, session and metadata are
    // copied out before the download suspends.
    if (const PublicFolderReady* ready = as<PublicFolderReady>()) {
        token = ready->token;
        session = ready->sessionToken;
        metadata = ready->metadata;
    } else if (const PublicFileReady* file = as<PublicFileReady>()) {
        token = file->token;
        session = file->sessionToken;
        metadata = file->metadata;
    } else {
        throw ValidationFailure(QStringLiteral("Lien non charge."));
    }
    // Checked before any request is made or local file created.
    if (!effectiveRights(metadata).download)
        throw ForbiddenFailure(QStringLiteral("Téléchargement désactivé pour ce lien."));
    PublicConsumerRemoteDatasource* datasource = &m_datasource;
    // Holds copies and the datasource pointer rather than this, so the transfer does not rely on
    // the cubit. The empty last argument means that no progress is reported.
    const PublicDownloadFill fill = [datasource, token, session, path](QIODevice* sink) {
        return datasource->downloadContentTo(token, session, path, sink, {});
    };
    const QString safeName = publicFolderSafeFileName(fileName);
    const QString stored = co_await m_save(safeName, fill);
    co_return stored;
}

// The guard in front of the operations on the current folder. The right is passed as a member
// pointer, so &PublicLinkRights::edit tests the edit field. It returns a copy, which stays valid
// across the caller's awaits whatever is published meanwhile.
PublicFolderReady PublicFolderCubit::requireReady(bool PublicLinkRights::*right, const QString& refusal) const
{
    const PublicFolderReady* ready = as<PublicFolderReady>();
    if (!ready)
        throw ValidationFailure(QStringLiteral("Dossier non charge."));
    if (!(effectiveRights(ready->metadata).*right))
        throw ForbiddenFailure(refusal);
    return *ready;
}

QCoro::Task<QString> PublicFolderCubit::downloadCurrentFolderZip()
{
    const PublicFolderReady ready
        = requireReady(&PublicLinkRights::download, QStringLiteral("Téléchargement désactivé pour ce lien."));
    // The archive is named after the current folder, or after the link itself at the root. In a/b
    // it becomes "b.zip".
    const QString name = ready.pathSegments.isEmpty() ? ready.metadata.name : ready.pathSegments.last();
    PublicConsumerRemoteDatasource* datasource = &m_datasource;
    const QString token = ready.token;
    const std::optional<QString> session = ready.sessionToken;
    const std::optional<QString> path = ready.currentPath();
    const PublicDownloadFill fill = [datasource, token, session, path](QIODevice* sink) {
        return datasource->downloadFolderZip(token, path, session, sink, {});
    };
    const QString archiveName = publicFolderSafeFileName(name) + QStringLiteral(".zip");
    const QString stored = co_await m_save(archiveName, fill);
    co_return stored;
}

// Creates the folder, then lists the current one again so that the new entry appears in its sorted
// place. A failed creation is thrown and leaves the state alone, whereas a failed listing is
// published by list().
QCoro::Task<> PublicFolderCubit::createFolderInCurrent(QString name)
{
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::create, QStringLiteral("Creation non autorisee pour ce lien."));
    const LifetimeGuard::Watch alive = watch();
    const std::optional<QString> parentPath = from.currentPath();
    const QString created = co_await m_datasource.createFolder(from.token, name, from.sessionToken, parentPath);
    // The returned name is not needed, as the listing that follows brings it.
    Q_UNUSED(created);
    if (alive)
        co_await list(from, from.pathSegments);
}

QCoro::Task<> PublicFolderCubit::uploadToCurrentFolder(QByteArray bytes, QString fileName)
{
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::create, QStringLiteral("Depot non autorise pour ce lien."));
    // A file of exactly the limit is accepted.
    if (bytes.size() > kPublicUploadLimit)
        throw ValidationFailure(QStringLiteral("Fichier trop volumineux (max 100 Mo)."));
    // An empty path tells uploadWith() to send the bytes.
    const QString noFilePath;
    co_await uploadWith(from, fileName, bytes, noFilePath);
}

QCoro::Task<> PublicFolderCubit::uploadFileToCurrentFolder(QString filePath)
{
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::create, QStringLiteral("Depot non autorise pour ce lien."));
    const QFileInfo info(filePath);
    // Refuses folders as well as missing paths.
    if (!info.isFile())
        throw ValidationFailure(QStringLiteral("Fichier introuvable."));
    // The size comes from the file system, so a file that is too large is refused without being
    // read.
    if (info.size() > kPublicUploadLimit)
        throw ValidationFailure(QStringLiteral("Fichier trop volumineux (max 100 Mo)."));
    const QString fileName = info.fileName();
    const QByteArray noBytes;
    co_await uploadWith(from, fileName, noBytes, filePath);
}

// Sends either the bytes or the file at filePath, whichever the caller filled in, to the folder
// held in from. The uploading flag is published before the request and has to be cleared on both
// outcomes.
QCoro::Task<> PublicFolderCubit::uploadWith(PublicFolderReady from, QString fileName, QByteArray bytes, QString filePath)
{
    PublicFolderReady uploading = from;
    uploading.uploading = true;
    publish(uploading);
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        const std::optional<QString> parentPath = from.currentPath();
        if (filePath.isEmpty())
            co_await m_datasource.uploadAnonymous(from.token, bytes, fileName, parentPath, from.sessionToken);
        else
            co_await m_datasource.uploadAnonymousFile(from.token, filePath, fileName, parentPath, from.sessionToken);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (alive) {
            // The visitor may have moved to another folder during the upload. The flag is cleared
            // on the state held now, as publishing from would take them back. Outside a ready
            // folder there is no flag to clear.
            if (const PublicFolderReady* now = as<PublicFolderReady>()) {
                PublicFolderReady cleared = *now;
                cleared.uploading = false;
                publish(cleared);
            }
        }
        // Thrown even when the cubit is gone, so the caller never takes a failed upload for a
        // success.
        std::rethrow_exception(error);
    }
    if (alive)
        co_await list(from, from.pathSegments);
}

QCoro::Task<> PublicFolderCubit::renameEntry(PublicFolderEntry entry, QString newName)
{
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::edit, QStringLiteral("Renommage non autorise pour ce lien."));
    const LifetimeGuard::Watch alive = watch();
    // The service addresses an item by its path from the root of the share: "a.txt" inside docs
    // becomes "docs/a.txt". The entry must therefore belong to the current folder.
    const QString itemPath = (QStringList(from.pathSegments) << entry.name).join(QLatin1Char('/'));
    const QString renamed = co_await m_datasource.renameItem(from.token, newName, itemPath, from.sessionToken);
    Q_UNUSED(renamed);
    if (alive)
        co_await list(from, from.pathSegments);
}

// Needs the same right as a rename. newParentPath is passed on as given, without the current
// folder in front, unlike the item's own path.
QCoro::Task<> PublicFolderCubit::moveEntry(PublicFolderEntry entry, QString newParentPath)
{
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::edit, QStringLiteral("Deplacement non autorise pour ce lien."));
    const LifetimeGuard::Watch alive = watch();
    const QString itemPath = (QStringList(from.pathSegments) << entry.name).join(QLatin1Char('/'));
    const QString moved = co_await m_datasource.moveItem(from.token, newParentPath, itemPath, from.sessionToken);
    Q_UNUSED(moved);
    if (alive)
        co_await list(from, from.pathSegments);
}

QCoro::Task<> PublicFolderCubit::deleteEntry(PublicFolderEntry entry)
{
    // Deleting has a right of its own: a link that allows edits may still refuse this.
    const PublicFolderReady from
        = requireReady(&PublicLinkRights::remove, QStringLiteral("Suppression non autorisee pour ce lien."));
    const LifetimeGuard::Watch alive = watch();
    const QString itemPath = (QStringList(from.pathSegments) << entry.name).join(QLatin1Char('/'));
    co_await m_datasource.deleteItem(from.token, itemPath, from.sessionToken);
    // The entry leaves the view through the new listing and is not removed locally, so a failed
    // deletion leaves it displayed.
    if (alive)
        co_await list(from, from.pathSegments);
}

} // namespace korvane

#include "moc_public_folder_cubit.cpp"
