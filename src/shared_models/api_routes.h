/*
 * Turns ids, tokens and names into request paths through static functions that share no state, so
 * calls may come in any order. A builder with arguments joins fixed text to the encoded form of
 * each text argument, and a refused argument surfaces as an exception before the caller has a path
 * to send. The result is an owning QString, while the arguments are views whose text need last
 * only for the call, so a temporary QString may be passed. A path says nothing of the HTTP method
 * or the query, which stay with the caller.
 */
#pragma once

#include <QString>
#include <QStringView>

namespace korvane {

// Builders of the REST paths, relative to the API base URL. Every text argument is
// percent-encoded as one path segment, so ids, tokens and names taken from outside can
// never add segments, a query or a fragment; an empty argument, "." or ".." is refused
// with a ValidationFailure. Numbers are written in decimal.
class ApiRoutes {
public:
    // No object is ever made: the class serves as a named scope for static functions, and the
    // deleted constructor turns an attempt to create one into a compile error.
    ApiRoutes() = delete;

    // The percent-encoded form of one path segment; throws ValidationFailure for "",
    // "." and "..".
    static QString segment(QStringView value);

    // Authentication: every one of these paths starts with authPrefix(). Public-link
    // paths start with publicPrefix().
    static QString authPrefix();
    static QString login();
    static QString tokenRefresh();
    static QString logout();
    static QString forgotPassword();
    static QString ssoComplete();
    static QString appTokenExchange();
    static QString mfa();
    static QString mfaStatus();
    static QString mfaEnroll();
    static QString mfaVerify();
    static QString mfaRecoveryCodes();
    static QString publicPrefix();

    // The signed-in user and the service.
    static QString currentUser();
    static QString currentUserPassword();
    static QString appTokens();
    static QString appToken(QStringView appTokenId);
    static QString profile();
    static QString sessions();
    static QString myDrive();
    static QString drives();
    static QString activeWorkspace();
    static QString capabilities();
    // Its path lies below that of tenantQuotas(), and it is defined with the organization and
    // tenant routes.
    static QString tenantQuotaSummary();
    static QString fileLimits();
    static QString e2eeKeys();
    static QString recipientsSearch();
    static QString blocksCheck();
    static QString block(QStringView sha256);
    static QString blocksFinalize();

    static QString drive(QStringView driveId);
    static QString driveRoot(QStringView driveId);
    static QString driveSearch(QStringView driveId);
    static QString driveZip(QStringView driveId);
    static QString selectiveSync(QStringView driveId);
    static QString delta(QStringView driveId);
    static QString deltaSnapshot(QStringView driveId);
    static QString syncStream(QStringView driveId);
    static QString previewBatchStatus(QStringView driveId);
    static QString itemsBatchDelete(QStringView driveId);
    static QString itemsBatchMove(QStringView driveId);
    static QString itemsBatchCopy(QStringView driveId);
    // Both ids are plain text views, so the compiler accepts them in the wrong order; the drive
    // comes first in every builder that takes a drive and an item.
    static QString item(QStringView driveId, QStringView itemId);
    static QString itemCopy(QStringView driveId, QStringView itemId);
    static QString itemChildren(QStringView driveId, QStringView itemId);
    // Here the child is named by its parent's id and its own name, not by an item id. The name
    // goes in unencoded, as in "a b.txt", since spaces, slashes and question marks in it are
    // encoded for the path.
    static QString childContent(QStringView driveId, QStringView parentId, QStringView name);
    static QString itemContent(QStringView driveId, QStringView itemId);
    static QString createUploadSession(QStringView driveId, QStringView parentId);
    static QString itemDocuments(QStringView driveId, QStringView parentId);
    static QString itemComments(QStringView driveId, QStringView itemId);
    static QString itemTags(QStringView driveId, QStringView itemId);
    static QString itemLock(QStringView driveId, QStringView itemId);
    static QString itemShortcuts(QStringView driveId, QStringView itemId);
    static QString starred(QStringView driveId, QStringView itemId);
    static QString preview(QStringView driveId, QStringView itemId);
    static QString pdfPageCount(QStringView driveId, QStringView itemId);
    // The page is a number, not text: its decimal form cannot hold a slash or a question mark, so
    // it needs no encoding.
    static QString pdfPage(QStringView driveId, QStringView itemId, qint64 pageNumber);
    static QString publicLink(QStringView driveId, QStringView itemId);
    static QString shares(QStringView driveId, QStringView itemId);
    static QString sharesBatch(QStringView driveId, QStringView itemId);
    static QString share(QStringView driveId, QStringView itemId, QStringView shareId);
    static QString shareDeny(QStringView driveId, QStringView itemId);
    static QString resolvedPermission(QStringView driveId, QStringView itemId);
    static QString transferOwnership(QStringView driveId, QStringView itemId);
    static QString versions(QStringView driveId, QStringView itemId);
    // The version's integer type also guards the argument order, since a text id does not convert
    // to it.
    static QString versionContent(QStringView driveId, QStringView itemId, qint64 version);
    static QString versionPin(QStringView driveId, QStringView itemId, qint64 version);
    static QString versionRestore(QStringView driveId, QStringView itemId, qint64 version);
    static QString trash(QStringView driveId);
    static QString trashEmpty(QStringView driveId);
    static QString trashRestoreBatch(QStringView driveId);
    static QString trashPermanent(QStringView driveId, QStringView itemId);
    static QString trashRestore(QStringView driveId, QStringView itemId);
    // Takes the session id alone, without a drive. session() and docsSession() accept the same
    // type, so nothing at compile time stops an id of one sort from reaching another's path.
    static QString uploadSession(QStringView sessionId);
    static QString docsSession(QStringView fileId);
    static QString permalink(QStringView token);
    static QString publicAccess(QStringView token);
    static QString publicAuth(QStringView token);
    static QString publicItem(QStringView token);
    static QString publicChildren(QStringView token);
    static QString publicContent(QStringView token);
    static QString publicDownload(QStringView token);
    static QString publicFolder(QStringView token);
    static QString publicUpload(QStringView token);
    static QString publicMove(QStringView token);
    static QString publicRename(QStringView token);
    static QString publicComments(QStringView token);
    static QString activityRead(QStringView activityId);
    static QString activityHistory(QStringView itemId);
    static QString notificationRead(QStringView notificationId);
    static QString notifications();
    static QString notificationsUnreadCount();
    static QString notificationsReadAll();
    static QString activityFeed();
    static QString activityUnreadCount();
    static QString activityReadUntil();
    static QString invitation(QStringView invitationId);
    static QString invitationByToken(QStringView token);
    static QString invitationAccept(QStringView token);
    static QString orgMembers(QStringView organizationId);
    // The organization comes first and the member second, in the order the path nests them;
    // swapped ids still compile and give a well-formed path to the wrong place.
    static QString orgMember(QStringView organizationId, QStringView userId);
    static QString orgMembersLeave(QStringView organizationId);
    static QString orgInvitations(QStringView organizationId);
    static QString orgGroups(QStringView organizationId);
    static QString orgGroup(QStringView organizationId, QStringView groupId);
    static QString orgGroupMembers(QStringView organizationId, QStringView groupId);
    // Three nested levels, organization, group, then user, each encoded on its own; one refused id
    // makes the whole call throw.
    static QString orgGroupMember(QStringView organizationId, QStringView groupId, QStringView userId);
    static QString session(QStringView sessionId);
    static QString e2eeKey(QStringView keyId);
    static QString scanDetails(QStringView id);
    static QString adminAntivirusRescan(QStringView id);
    static QString adminAntivirusRelease(QStringView id);
    // The webhook's id comes before the delivery's, since the path places a delivery below its
    // webhook.
    static QString tenantWebhookDeliveryReplay(QStringView webhookId, QStringView deliveryId);
    static QString search();
    static QString starredItems();
    static QString recentItems();
    static QString sharedWithMe();
    static QString sharedByMe();
    static QString usersResolve();
    static QString myOrganizations();
    static QString tenantQuotas();
    static QString tenantQuotasBreakdown();
    static QString tenantGroupQuotas();
    // One group's entry below tenantGroupQuotas(); no organization id is asked for, unlike
    // orgGroup().
    static QString tenantGroupQuota(QStringView groupId);
    static QString tenantWatermarkSettings();
    static QString adminSharingPolicies();
    static QString adminAntivirusMetrics();
    static QString tenantDlpRules();
    // The rule is addressed by its code, which is encoded like any id, so a code holding a slash
    // still stays one segment.
    static QString tenantDlpRule(QStringView code);
    static QString tenantDlpRuleDisable(QStringView code);
    static QString tenantDlpFindings();
    static QString tenantDlpFinding(QStringView findingId);
    static QString tenantWebhooks();
    static QString tenantWebhookEvents();
    static QString tenantWebhook(QStringView webhookId);
    static QString tenantWebhookTest(QStringView webhookId);
    static QString tenantWebhookRegenerateSecret(QStringView webhookId);
    // Lists are addressed by the parent's id alone; a single delivery appears in a path only
    // through tenantWebhookDeliveryReplay().
    static QString tenantWebhookDeliveries(QStringView webhookId);
};

} // namespace korvane
