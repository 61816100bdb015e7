/*
 * Builds the paths of the server's HTTP routes as text, without host or query. Fixed routes are
 * plain literals; routes with a parameter insert it through segment(), which encodes it or throws
 * ValidationFailure, while page and version numbers are written in decimal. Drive routes grow from
 * drive() and public-link routes from publicAccess(), so a bad id is refused before a path exists.
 * There is no shared state, and calls may come in any order.
 */
#include "shared_models/api_routes.h"

#include "shared_models/failure.h"

#include <QUrl>

namespace korvane {

// Makes one path segment out of arbitrary text. Every text parameter of the routes below has to
// pass through here, otherwise a slash or question mark in it would change which route is
// addressed.
QString ApiRoutes::segment(QStringView value)
{
    // An empty value would leave "//" or a trailing slash and so address another route. Dots are
    // not touched by percent-encoding, so "." and ".." would survive it and could be resolved as
    // path steps: "/api/v1/drives/.." means "/api/v1". Longer runs such as "..." are ordinary
    // names and pass.
    if (value.isEmpty() || value == u"." || value == u"..")
        throw ValidationFailure(QStringLiteral("Identifiant invalide dans le chemin de la requete"),
            QStringLiteral("INVALID_PATH_SEGMENT"));
    // The slash is encoded as well, so "a/b" becomes "a%2Fb" and stays one segment; "é" becomes
    // "%C3%A9" through UTF-8. The encoded bytes are plain ASCII, which is why reading them as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

// The closing slash matters when this is used as a prefix: without it, a path such as
// "/api/v1/authors" would match too.
QString ApiRoutes::authPrefix()
{
    return QStringLiteral("/api/v1/auth/");
}

QString ApiRoutes::login()
{
    return QStringLiteral("/api/v1/auth/login");
}

QString ApiRoutes::tokenRefresh()
{
    return QStringLiteral("/api/v1/auth/refresh");
}

QString ApiRoutes::logout()
{
    return QStringLiteral("/api/v1/auth/logout");
}

QString ApiRoutes::forgotPassword()
{
    return QStringLiteral("/api/v1/auth/forgot-password");
}

QString ApiRoutes::ssoComplete()
{
    return QStringLiteral("/api/v1/auth/sso/complete");
}

QString ApiRoutes::appTokenExchange()
{
    return QStringLiteral("/api/v1/auth/app-token/exchange");
}

QString ApiRoutes::mfa()
{
    return QStringLiteral("/api/v1/auth/mfa");
}

QString ApiRoutes::mfaStatus()
{
    return QStringLiteral("/api/v1/auth/mfa/status");
}

QString ApiRoutes::mfaEnroll()
{
    return QStringLiteral("/api/v1/auth/mfa/enroll");
}

QString ApiRoutes::mfaVerify()
{
    return QStringLiteral("/api/v1/auth/mfa/verify");
}

QString ApiRoutes::mfaRecoveryCodes()
{
    return QStringLiteral("/api/v1/auth/mfa/recovery-codes");
}

// publicAccess() spells the same text itself, so its paths start with this prefix only as long as
// the two literals agree.
QString ApiRoutes::publicPrefix()
{
    return QStringLiteral("/api/v1/public/");
}

QString ApiRoutes::currentUser()
{
    return QStringLiteral("/api/v1/users/me");
}

QString ApiRoutes::currentUserPassword()
{
    return QStringLiteral("/api/v1/users/me/password");
}

QString ApiRoutes::appTokens()
{
    return QStringLiteral("/api/v1/users/me/app-tokens");
}

// Has a root of its own and is not nested under currentUser().
QString ApiRoutes::profile()
{
    return QStringLiteral("/api/v1/profile/me");
}

QString ApiRoutes::sessions()
{
    return QStringLiteral("/api/v1/sessions");
}

QString ApiRoutes::myDrive()
{
    return QStringLiteral("/api/v1/me/drive");
}

// drive() does not build on this but repeats the literal, so a change of the base has to be made
// in both.
QString ApiRoutes::drives()
{
    return QStringLiteral("/api/v1/drives");
}

QString ApiRoutes::activeWorkspace()
{
    return QStringLiteral("/api/v1/me/active-workspace");
}

QString ApiRoutes::capabilities()
{
    return QStringLiteral("/api/v1/capabilities");
}

QString ApiRoutes::fileLimits()
{
    return QStringLiteral("/api/v1/files/limits");
}

QString ApiRoutes::recipientsSearch()
{
    return QStringLiteral("/api/v1/recipients/search");
}

QString ApiRoutes::e2eeKeys()
{
    return QStringLiteral("/api/v1/e2ee/keys");
}

// Lies on the same level as block(): the text "check" passed there would give this very path, as
// "finalize" would give the next one.
QString ApiRoutes::blocksCheck()
{
    return QStringLiteral("/api/v1/blocks/check");
}

QString ApiRoutes::blocksFinalize()
{
    return QStringLiteral("/api/v1/blocks/finalize");
}

// Built on appTokens(), so it follows any change made there.
QString ApiRoutes::appToken(QStringView appTokenId)
{
    return appTokens() + QLatin1Char('/') + segment(appTokenId);
}

// The hash is treated as any other segment; neither its length nor its hexadecimal form is checked
// here.
QString ApiRoutes::block(QStringView sha256)
{
    return QStringLiteral("/api/v1/blocks/") + segment(sha256);
}

// The root of the routes bound to one drive, and the place where their drive id is checked and
// encoded: "a b" gives "/api/v1/drives/a%20b". An exception thrown here passes through every route
// that calls it.
QString ApiRoutes::drive(QStringView driveId)
{
    return QStringLiteral("/api/v1/drives/") + segment(driveId);
}

QString ApiRoutes::driveRoot(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/root");
}

QString ApiRoutes::driveSearch(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/search");
}

QString ApiRoutes::driveZip(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/zip");
}

// Lies below the delta route but does not call delta(), so renaming that one leaves this path, and
// the snapshot one, as they are.
QString ApiRoutes::selectiveSync(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/delta/selective-sync");
}

QString ApiRoutes::delta(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/delta");
}

QString ApiRoutes::deltaSnapshot(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/delta/snapshot");
}

QString ApiRoutes::syncStream(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/sync/stream");
}

QString ApiRoutes::previewBatchStatus(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/previews/batch-status");
}

// The colon belongs to the route and is therefore written as a literal; segment() would turn it
// into "%3A". It also keeps the batch actions apart from item(), whose ids follow "/items/".
QString ApiRoutes::itemsBatchDelete(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/items:batchDelete");
}

QString ApiRoutes::itemsBatchMove(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/items:batchMove");
}

QString ApiRoutes::itemsBatchCopy(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/items:batchCopy");
}

// For drive "d" and item "x" this gives "/api/v1/drives/d/items/x". When both ids are bad, either
// may be reported first, but the failure is the same.
QString ApiRoutes::item(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId);
}

QString ApiRoutes::itemCopy(QStringView driveId, QStringView itemId)
{
    return item(driveId, itemId) + QStringLiteral("/copy");
}

// Spells the item path out instead of calling item(), as many routes below do, so a new layout for
// item() has to be repeated in them.
QString ApiRoutes::itemChildren(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/children");
}

// The child is addressed by its name under the parent, not by an id. Names may hold any character,
// so encoding is essential: "Q1/Q2 a.txt" becomes "Q1%2FQ2%20a.txt". A child named "." or ".." is
// refused.
QString ApiRoutes::childContent(QStringView driveId, QStringView parentId, QStringView name)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(parentId)
        + QStringLiteral("/children/") + segment(name) + QStringLiteral("/content");
}

QString ApiRoutes::itemContent(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/content");
}

// Needs the drive and the parent item, whereas uploadSession() addresses a session by its id
// alone.
QString ApiRoutes::createUploadSession(QStringView driveId, QStringView parentId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(parentId)
        + QStringLiteral("/createUploadSession");
}

QString ApiRoutes::itemDocuments(QStringView driveId, QStringView parentId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(parentId)
        + QStringLiteral("/documents");
}

QString ApiRoutes::itemComments(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/comments");
}

QString ApiRoutes::itemTags(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/tags");
}

QString ApiRoutes::itemLock(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/lock");
}

QString ApiRoutes::itemShortcuts(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/shortcuts");
}

// Concerns a single item; starredItems() is the route without a drive or an item.
QString ApiRoutes::starred(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/starred");
}

QString ApiRoutes::preview(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/preview");
}

// Ends in the plural "pages", while pdfPage() uses the singular "page" before the number; the two
// are easily mixed up.
QString ApiRoutes::pdfPageCount(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/preview/pages");
}

// The number goes in as given, without a range check, so the caller has to know the valid pages.
// Digits and a minus sign need no encoding.
QString ApiRoutes::pdfPage(QStringView driveId, QStringView itemId, qint64 pageNumber)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/preview/page/") + QString::number(pageNumber);
}

QString ApiRoutes::publicLink(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/public-link");
}

QString ApiRoutes::shares(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/shares");
}

// Extends shares(), unlike the other routes below it, which repeat that path in full.
QString ApiRoutes::sharesBatch(QStringView driveId, QStringView itemId)
{
    return shares(driveId, itemId) + QStringLiteral("/batch");
}

// The share id stands where other routes put the fixed words "batch", "deny" and "resolved", so an
// id equal to one of them would produce that route's path.
QString ApiRoutes::share(QStringView driveId, QStringView itemId, QStringView shareId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/shares/") + segment(shareId);
}

QString ApiRoutes::shareDeny(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/shares/deny");
}

QString ApiRoutes::resolvedPermission(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/shares/resolved");
}

QString ApiRoutes::transferOwnership(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/transfer-ownership");
}

QString ApiRoutes::versions(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/versions");
}

// Version 3 of item "x" in drive "d" gives "/api/v1/drives/d/items/x/versions/3/content". As with
// pages, the number is not checked; pinning and restoring differ only in the last segment.
QString ApiRoutes::versionContent(QStringView driveId, QStringView itemId, qint64 version)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/versions/") + QString::number(version) + QStringLiteral("/content");
}

QString ApiRoutes::versionPin(QStringView driveId, QStringView itemId, qint64 version)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/versions/") + QString::number(version) + QStringLiteral("/pin");
}

QString ApiRoutes::versionRestore(QStringView driveId, QStringView itemId, qint64 version)
{
    return drive(driveId) + QStringLiteral("/items/") + segment(itemId)
        + QStringLiteral("/versions/") + QString::number(version) + QStringLiteral("/restore");
}

QString ApiRoutes::trash(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/trash");
}

// With the colon form, emptying the trash cannot be confused with an item whose id is "empty",
// which trashPermanent() would place after "/trash/".
QString ApiRoutes::trashEmpty(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/trash:empty");
}

QString ApiRoutes::trashRestoreBatch(QStringView driveId)
{
    return drive(driveId) + QStringLiteral("/trash:restoreBatch");
}

// The path carries no action word, unlike trashRestore(), which adds one to the same address.
QString ApiRoutes::trashPermanent(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/trash/") + segment(itemId);
}

QString ApiRoutes::trashRestore(QStringView driveId, QStringView itemId)
{
    return drive(driveId) + QStringLiteral("/trash/") + segment(itemId)
        + QStringLiteral("/restore");
}

QString ApiRoutes::uploadSession(QStringView sessionId)
{
    return QStringLiteral("/api/v1/uploads/") + segment(sessionId);
}

// Takes the file id alone, with no drive, and lies under "/files/" instead of "/items/".
QString ApiRoutes::docsSession(QStringView fileId)
{
    return QStringLiteral("/api/v1/files/") + segment(fileId) + QStringLiteral("/docs/session");
}

// The one route outside "/api/v1", so code that recognises API paths by that prefix will not match
// it.
QString ApiRoutes::permalink(QStringView token)
{
    return QStringLiteral("/f/") + segment(token);
}

// The root of the public-link routes below, which add one fixed word each. Encoding keeps a token
// with special characters whole: "a+b/c=" becomes "a%2Bb%2Fc%3D".
QString ApiRoutes::publicAccess(QStringView token)
{
    return QStringLiteral("/api/v1/public/") + segment(token);
}

QString ApiRoutes::publicAuth(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/auth");
}

QString ApiRoutes::publicItem(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/item");
}

QString ApiRoutes::publicChildren(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/children");
}

QString ApiRoutes::publicContent(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/content");
}

QString ApiRoutes::publicDownload(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/download");
}

QString ApiRoutes::publicFolder(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/folder");
}

QString ApiRoutes::publicUpload(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/upload");
}

QString ApiRoutes::publicMove(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/move");
}

QString ApiRoutes::publicRename(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/rename");
}

QString ApiRoutes::publicComments(QStringView token)
{
    return publicAccess(token) + QStringLiteral("/comments");
}

// Marks out one entry by its id; the closing "/read" keeps it clear of fixed neighbours such as
// "/activity/feed", even for an id of "feed".
QString ApiRoutes::activityRead(QStringView activityId)
{
    return QStringLiteral("/api/v1/activity/") + segment(activityId) + QStringLiteral("/read");
}

QString ApiRoutes::activityHistory(QStringView itemId)
{
    return QStringLiteral("/api/v1/activity/items/") + segment(itemId) + QStringLiteral("/history");
}

QString ApiRoutes::notificationRead(QStringView notificationId)
{
    return QStringLiteral("/api/v1/notifications/") + segment(notificationId) + QStringLiteral("/read");
}

QString ApiRoutes::notifications()
{
    return QStringLiteral("/api/v1/notifications");
}

QString ApiRoutes::notificationsUnreadCount()
{
    return QStringLiteral("/api/v1/notifications/unread-count");
}

// "read-all" is a single segment and takes no id, in contrast to notificationRead(), where "/read"
// follows the id.
QString ApiRoutes::notificationsReadAll()
{
    return QStringLiteral("/api/v1/notifications/read-all");
}

QString ApiRoutes::activityFeed()
{
    return QStringLiteral("/api/v1/activity/feed");
}

QString ApiRoutes::activityUnreadCount()
{
    return QStringLiteral("/api/v1/activity/unread-count");
}

// The path holds no limit, so the point up to which entries count as read is not part of it.
QString ApiRoutes::activityReadUntil()
{
    return QStringLiteral("/api/v1/activity/read-until");
}

QString ApiRoutes::invitation(QStringView invitationId)
{
    return QStringLiteral("/api/v1/invitations/") + segment(invitationId);
}

// The fixed "by-token" step separates tokens from the ids that invitation() puts directly after
// "/invitations/". invitationAccept() repeats this literal and has to change with it.
QString ApiRoutes::invitationByToken(QStringView token)
{
    return QStringLiteral("/api/v1/invitations/by-token/") + segment(token);
}

QString ApiRoutes::invitationAccept(QStringView token)
{
    return QStringLiteral("/api/v1/invitations/by-token/") + segment(token) + QStringLiteral("/accept");
}

// Repeats the literal of sessions() instead of extending it; e2eeKey() does the same with
// e2eeKeys().
QString ApiRoutes::session(QStringView sessionId)
{
    return QStringLiteral("/api/v1/sessions/") + segment(sessionId);
}

QString ApiRoutes::e2eeKey(QStringView keyId)
{
    return QStringLiteral("/api/v1/e2ee/keys/") + segment(keyId);
}

// Not tied to a drive, unlike driveSearch().
QString ApiRoutes::search()
{
    return QStringLiteral("/api/v1/search");
}

QString ApiRoutes::starredItems()
{
    return QStringLiteral("/api/v1/starred");
}

// This and the two routes after it stand where drive() puts an id: drive() called with
// "recent-items" would give the same path.
QString ApiRoutes::recentItems()
{
    return QStringLiteral("/api/v1/drives/recent-items");
}

QString ApiRoutes::sharedWithMe()
{
    return QStringLiteral("/api/v1/drives/shared-with-me");
}

QString ApiRoutes::sharedByMe()
{
    return QStringLiteral("/api/v1/drives/shared-by-me");
}

QString ApiRoutes::usersResolve()
{
    return QStringLiteral("/api/v1/users/resolve");
}

} // namespace korvane
