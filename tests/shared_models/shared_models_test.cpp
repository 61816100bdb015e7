/*
 * Pins the contracts of small shared helpers: URL path builders, the byte-size formatter, item
 * equality, and the JSON readers for pagination and batch results. Most tests are table driven: Qt
 * Test runs a slot once per row that its companion with the _data suffix adds, and QFETCH reads
 * the columns by name. The JSON cases show two policies side by side: pagination falls back to
 * defaults on bad values, while the batch delete reader throws on a wrong shape.
 */
#include "core/common/json_reader.h"
#include "core/utils/format_bytes.h"
#include "shared_models/api_routes.h"
#include "shared_models/batch_delete_result.h"
#include "shared_models/batch_operation_result.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"
#include "shared_models/pagination.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

using namespace korvane;

namespace {

// Gives an empty object when the text is not valid JSON or its top level is not an object, so a
// typo in a test literal shows up as missing fields, not as a parse error.
QJsonObject parseObject(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds the same fixed values on each call, with the date in UTC so the local time zone has no
// influence. Equality tests rely on two separate calls comparing equal.
DriveItem sampleItem()
{
    DriveItem item;
    item.id = QStringLiteral("i1");
    item.driveId = QStringLiteral("d1");
    item.name = QStringLiteral("rapport.pdf");
    item.parentId = QStringLiteral("root");
    item.size = 2048;
    item.updatedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    item.scanStatus = ScanStatus::Clean;
    item.dlpStatus = DlpStatus::Clean;
    item.currentVersion = 3;
    return item;
}

} // namespace

// Route builders are checked in two ways: literal paths for ordinary arguments, then hostile or
// odd arguments that must be escaped or refused. The placeholder arguments name their role, so two
// swapped parameters show up in the expected path.
class ApiRoutesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builders_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The path is built while the table is filled, before any row runs. An exception from a
        // builder would therefore surface in builders_data and not under the row's name.
        const auto row = [](const char* name, const QString& actual, const char* expected) {
            QTest::newRow(name) << actual << QString::fromUtf8(expected);
        };
        row("drive", ApiRoutes::drive(u"driveId-x"), "/api/v1/drives/driveId-x");
        row("driveRoot", ApiRoutes::driveRoot(u"driveId-x"), "/api/v1/drives/driveId-x/root");
        row("driveSearch", ApiRoutes::driveSearch(u"driveId-x"), "/api/v1/drives/driveId-x/search");
        row("driveZip", ApiRoutes::driveZip(u"driveId-x"), "/api/v1/drives/driveId-x/zip");
        row("selectiveSync", ApiRoutes::selectiveSync(u"driveId-x"), "/api/v1/drives/driveId-x/delta/selective-sync");
        row("syncStream", ApiRoutes::syncStream(u"driveId-x"), "/api/v1/drives/driveId-x/sync/stream");
        row("previewBatchStatus", ApiRoutes::previewBatchStatus(u"driveId-x"),
            "/api/v1/drives/driveId-x/previews/batch-status");
        // The colon before the batch verb is part of the fixed route and stays literal; only
        // arguments are percent-encoded.
        row("itemsBatchDelete", ApiRoutes::itemsBatchDelete(u"driveId-x"),
            "/api/v1/drives/driveId-x/items:batchDelete");
        row("itemsBatchMove", ApiRoutes::itemsBatchMove(u"driveId-x"), "/api/v1/drives/driveId-x/items:batchMove");
        row("itemsBatchCopy", ApiRoutes::itemsBatchCopy(u"driveId-x"), "/api/v1/drives/driveId-x/items:batchCopy");
        row("item", ApiRoutes::item(u"driveId-x", u"itemId-x"), "/api/v1/drives/driveId-x/items/itemId-x");
        row("itemChildren", ApiRoutes::itemChildren(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/children");
        // The parent is addressed by id but the child by name, so free text typed by a user can
        // land in the middle of this path.
        row("childContent", ApiRoutes::childContent(u"driveId-x", u"parentId-x", u"name-x"),
            "/api/v1/drives/driveId-x/items/parentId-x/children/name-x/content");
        row("itemContent", ApiRoutes::itemContent(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/content");
        row("createUploadSession", ApiRoutes::createUploadSession(u"driveId-x", u"parentId-x"),
            "/api/v1/drives/driveId-x/items/parentId-x/createUploadSession");
        row("itemDocuments", ApiRoutes::itemDocuments(u"driveId-x", u"parentId-x"),
            "/api/v1/drives/driveId-x/items/parentId-x/documents");
        row("itemComments", ApiRoutes::itemComments(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/comments");
        row("itemTags", ApiRoutes::itemTags(u"driveId-x", u"itemId-x"), "/api/v1/drives/driveId-x/items/itemId-x/tags");
        row("itemLock", ApiRoutes::itemLock(u"driveId-x", u"itemId-x"), "/api/v1/drives/driveId-x/items/itemId-x/lock");
        row("itemShortcuts", ApiRoutes::itemShortcuts(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/shortcuts");
        row("starred", ApiRoutes::starred(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/starred");
        row("preview", ApiRoutes::preview(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/preview");
        row("pdfPageCount", ApiRoutes::pdfPageCount(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/preview/pages");
        // Page and version numbers are passed as integers and appear in plain decimal, here 7
        // becomes "/page/7".
        row("pdfPage", ApiRoutes::pdfPage(u"driveId-x", u"itemId-x", 7),
            "/api/v1/drives/driveId-x/items/itemId-x/preview/page/7");
        row("publicLink", ApiRoutes::publicLink(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/public-link");
        row("shares", ApiRoutes::shares(u"driveId-x", u"itemId-x"), "/api/v1/drives/driveId-x/items/itemId-x/shares");
        row("sharesBatch", ApiRoutes::sharesBatch(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/shares/batch");
        // The share id takes the same position as the fixed words batch, deny and resolved in the
        // neighbouring routes.
        row("share", ApiRoutes::share(u"driveId-x", u"itemId-x", u"shareId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/shares/shareId-x");
        row("shareDeny", ApiRoutes::shareDeny(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/shares/deny");
        row("resolvedPermission", ApiRoutes::resolvedPermission(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/shares/resolved");
        row("transferOwnership", ApiRoutes::transferOwnership(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/transfer-ownership");
        row("versions", ApiRoutes::versions(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/items/itemId-x/versions");
        row("versionContent", ApiRoutes::versionContent(u"driveId-x", u"itemId-x", 7),
            "/api/v1/drives/driveId-x/items/itemId-x/versions/7/content");
        row("versionPin", ApiRoutes::versionPin(u"driveId-x", u"itemId-x", 7),
            "/api/v1/drives/driveId-x/items/itemId-x/versions/7/pin");
        row("versionRestore", ApiRoutes::versionRestore(u"driveId-x", u"itemId-x", 7),
            "/api/v1/drives/driveId-x/items/itemId-x/versions/7/restore");
        row("trash", ApiRoutes::trash(u"driveId-x"), "/api/v1/drives/driveId-x/trash");
        row("trashEmpty", ApiRoutes::trashEmpty(u"driveId-x"), "/api/v1/drives/driveId-x/trash:empty");
        row("trashRestoreBatch", ApiRoutes::trashRestoreBatch(u"driveId-x"),
            "/api/v1/drives/driveId-x/trash:restoreBatch");
        // This path is the bare trash entry with no verb at the end; restoring the same entry adds
        // "/restore".
        row("trashPermanent", ApiRoutes::trashPermanent(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/trash/itemId-x");
        row("trashRestore", ApiRoutes::trashRestore(u"driveId-x", u"itemId-x"),
            "/api/v1/drives/driveId-x/trash/itemId-x/restore");
        row("uploadSession", ApiRoutes::uploadSession(u"sessionId-x"), "/api/v1/uploads/sessionId-x");
        row("docsSession", ApiRoutes::docsSession(u"fileId-x"), "/api/v1/files/fileId-x/docs/session");
        // The one row whose path sits outside "/api/v1".
        row("permalink", ApiRoutes::permalink(u"token-x"), "/f/token-x");
        row("publicAccess", ApiRoutes::publicAccess(u"token-x"), "/api/v1/public/token-x");
        row("publicAuth", ApiRoutes::publicAuth(u"token-x"), "/api/v1/public/token-x/auth");
        row("publicItem", ApiRoutes::publicItem(u"token-x"), "/api/v1/public/token-x/item");
        row("publicChildren", ApiRoutes::publicChildren(u"token-x"), "/api/v1/public/token-x/children");
        row("publicContent", ApiRoutes::publicContent(u"token-x"), "/api/v1/public/token-x/content");
        row("publicDownload", ApiRoutes::publicDownload(u"token-x"), "/api/v1/public/token-x/download");
        row("publicFolder", ApiRoutes::publicFolder(u"token-x"), "/api/v1/public/token-x/folder");
        row("publicUpload", ApiRoutes::publicUpload(u"token-x"), "/api/v1/public/token-x/upload");
        row("publicMove", ApiRoutes::publicMove(u"token-x"), "/api/v1/public/token-x/move");
        row("publicRename", ApiRoutes::publicRename(u"token-x"), "/api/v1/public/token-x/rename");
        row("publicComments", ApiRoutes::publicComments(u"token-x"), "/api/v1/public/token-x/comments");
        row("activityRead", ApiRoutes::activityRead(u"activityId-x"), "/api/v1/activity/activityId-x/read");
        row("activityHistory", ApiRoutes::activityHistory(u"itemId-x"), "/api/v1/activity/items/itemId-x/history");
        row("notificationRead", ApiRoutes::notificationRead(u"notificationId-x"),
            "/api/v1/notifications/notificationId-x/read");
        row("invitation", ApiRoutes::invitation(u"invitationId-x"), "/api/v1/invitations/invitationId-x");
        // The token lookup has its own "by-token" segment, which keeps it apart from the lookup by
        // invitation id above.
        row("invitationByToken", ApiRoutes::invitationByToken(u"token-x"), "/api/v1/invitations/by-token/token-x");
        row("invitationAccept", ApiRoutes::invitationAccept(u"token-x"), "/api/v1/invitations/by-token/token-x/accept");
        row("orgMembers", ApiRoutes::orgMembers(u"organizationId-x"), "/api/v1/organizations/organizationId-x/members");
        row("orgMember", ApiRoutes::orgMember(u"organizationId-x", u"userId-x"),
            "/api/v1/organizations/organizationId-x/members/userId-x");
        // The word leave stands where orgMember puts a user id, so the two paths differ only in
        // that last segment.
        row("orgMembersLeave", ApiRoutes::orgMembersLeave(u"organizationId-x"),
            "/api/v1/organizations/organizationId-x/members/leave");
        row("orgInvitations", ApiRoutes::orgInvitations(u"organizationId-x"),
            "/api/v1/organizations/organizationId-x/invitations");
        row("orgGroups", ApiRoutes::orgGroups(u"organizationId-x"), "/api/v1/organizations/organizationId-x/groups");
        row("orgGroup", ApiRoutes::orgGroup(u"organizationId-x", u"groupId-x"),
            "/api/v1/organizations/organizationId-x/groups/groupId-x");
        row("orgGroupMembers", ApiRoutes::orgGroupMembers(u"organizationId-x", u"groupId-x"),
            "/api/v1/organizations/organizationId-x/groups/groupId-x/members");
        row("orgGroupMember", ApiRoutes::orgGroupMember(u"organizationId-x", u"groupId-x", u"userId-x"),
            "/api/v1/organizations/organizationId-x/groups/groupId-x/members/userId-x");
        row("session", ApiRoutes::session(u"sessionId-x"), "/api/v1/sessions/sessionId-x");
        row("appToken", ApiRoutes::appToken(u"appTokenId-x"), "/api/v1/users/me/app-tokens/appTokenId-x");
        row("block", ApiRoutes::block(u"sha256-x"), "/api/v1/blocks/sha256-x");
        row("itemCopy", ApiRoutes::itemCopy(u"driveId-x", u"itemId-x"), "/api/v1/drives/driveId-x/items/itemId-x/copy");
        row("delta", ApiRoutes::delta(u"driveId-x"), "/api/v1/drives/driveId-x/delta");
        row("deltaSnapshot", ApiRoutes::deltaSnapshot(u"driveId-x"), "/api/v1/drives/driveId-x/delta/snapshot");
        row("e2eeKey", ApiRoutes::e2eeKey(u"keyId-x"), "/api/v1/e2ee/keys/keyId-x");
        row("scanDetails", ApiRoutes::scanDetails(u"id-x"), "/api/v1/tenant/scans/id-x/details");
        row("adminAntivirusRescan", ApiRoutes::adminAntivirusRescan(u"id-x"), "/api/v1/admin/antivirus/rescan/id-x");
        row("adminAntivirusRelease", ApiRoutes::adminAntivirusRelease(u"id-x"), "/api/v1/admin/antivirus/release/id-x");
        row("tenantWebhookDeliveryReplay", ApiRoutes::tenantWebhookDeliveryReplay(u"webhookId-x", u"deliveryId-x"),
            "/api/v1/tenant/webhooks/webhookId-x/deliveries/deliveryId-x/replay");
        // From here some rows use arguments with reserved characters: the slash in "a/b" must
        // become %2F, otherwise the webhook id would turn into two segments.
        row("tenantWebhook", ApiRoutes::tenantWebhook(u"a/b"), "/api/v1/tenant/webhooks/a%2Fb");
        row("tenantWebhookTest", ApiRoutes::tenantWebhookTest(u"w-x"), "/api/v1/tenant/webhooks/w-x/test");
        row("tenantWebhookRegenerateSecret", ApiRoutes::tenantWebhookRegenerateSecret(u"w-x"),
            "/api/v1/tenant/webhooks/w-x/regenerate-secret");
        row("tenantWebhookDeliveries", ApiRoutes::tenantWebhookDeliveries(u"w-x"),
            "/api/v1/tenant/webhooks/w-x/deliveries");
        // An unescaped question mark would end the path and start a query, so "PII?x" must become
        // "PII%3Fx".
        row("tenantDlpRule", ApiRoutes::tenantDlpRule(u"PII?x"), "/api/v1/tenant/dlp/rules/PII%3Fx");
        row("tenantDlpRuleDisable", ApiRoutes::tenantDlpRuleDisable(u"PII"), "/api/v1/tenant/dlp/rules/PII/disable");
        row("tenantDlpFinding", ApiRoutes::tenantDlpFinding(u"f 1"), "/api/v1/tenant/dlp/findings/f%201");
        row("tenantGroupQuota", ApiRoutes::tenantGroupQuota(u"g-x"), "/api/v1/tenant/quotas/groups/g-x");
    }

    void builders()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Ties the two builders to each other: a change to the shares path has to carry over to its
    // batch variant, whatever the literal table says.
    void sharesBatchExtendsShares()
    {
        QCOMPARE(ApiRoutes::sharesBatch(u"d", u"i"), ApiRoutes::shares(u"d", u"i") + QStringLiteral("/batch"));
    }

    // Outside text (ids, tokens, names) stays inside its own segment.
    void argumentsAreOneSegment_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("blank") << QStringLiteral("mon fichier.txt") << QStringLiteral("mon%20fichier.txt");
        // Dots are left as they are, but each slash is encoded: "../../admin" becomes
        // "..%2F..%2Fadmin", one segment that cannot climb to a parent path.
        QTest::newRow("slash") << QStringLiteral("../../admin") << QStringLiteral("..%2F..%2Fadmin");
        QTest::newRow("query") << QStringLiteral("a?x=1#f") << QStringLiteral("a%3Fx%3D1%23f");
        // The percent sign itself is encoded, so arguments are taken as raw text. A caller that
        // encodes first would get double encoding, with %20 turning into %2520.
        QTest::newRow("percent") << QStringLiteral("100%") << QStringLiteral("100%25");
        // Encoding works on UTF-8 bytes: é is the two bytes C3 A9, hence two escapes for one
        // character.
        QTest::newRow("accent") << QStringLiteral("é") << QStringLiteral("%C3%A9");
        // Three dots are an ordinary name, unlike "." and "..", and must pass through unchanged.
        QTest::newRow("dots inside") << QStringLiteral("...") << QStringLiteral("...");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a%5Cb");
    }

    // Tries the argument both in the middle of a path and at its end.
    void argumentsAreOneSegment()
    {
        QFETCH(QString, argument);
        QFETCH(QString, encoded);
        // One arg call is enough and a second must not be chained after it: QString would read
        // escapes such as %20 in the inserted text as place markers.
        QCOMPARE(ApiRoutes::childContent(u"d", u"p", argument),
            QStringLiteral("/api/v1/drives/d/items/p/children/%1/content").arg(encoded));
        QCOMPARE(ApiRoutes::permalink(argument), QStringLiteral("/f/") + encoded);
    }

    // Escaping cannot help with these values. Dots are not reserved characters, and URL
    // normalisation removes "." and ".." segments, while an empty argument would leave two slashes
    // in a row or a route cut short. The builders must throw instead.
    void refusesEmptyAndDotSegments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void refusesEmptyAndDotSegments()
    {
        QFETCH(QString, argument);
        // The bad value is tried as the last id, as the first id, and in routes with a single
        // argument, because the refusal has to hold for each position and not just for one
        // builder.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, ApiRoutes::item(u"d", argument));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, ApiRoutes::item(argument, u"i"));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, ApiRoutes::publicAccess(argument));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, ApiRoutes::tenantDlpRule(argument));
    }
};
KORVANE_TEST(ApiRoutesTest)

class FormatBytesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        // Negative sizes are shown as zero, not with a minus sign.
        QTest::newRow("negative") << qint64(-5) << "0 B";
        // The smallest qint64 has no positive counterpart, so a formatter that negated its input
        // would overflow here.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "0 B";
        QTest::newRow("one") << qint64(1) << "1 B";
        // Last value before the unit changes. Plain bytes have no decimal, whereas from 1024 on
        // there is exactly one: 1536 / 1024 gives "1.5 KB".
        QTest::newRow("below KB") << qint64(1023) << "1023 B";
        QTest::newRow("KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
        QTest::newRow("MB") << qint64(1024 * 1024) << "1.0 MB";
        QTest::newRow("1.5 MB") << qint64(1536 * 1024) << "1.5 MB";
        // The shift starts from a qint64 because shifting a 32-bit int by 40 or more, as the next
        // rows do, would be undefined.
        QTest::newRow("GB") << (qint64(1) << 30) << "1.0 GB";
        QTest::newRow("TB") << (qint64(1) << 40) << "1.0 TB";
        QTest::newRow("PB") << (qint64(1) << 50) << "1.0 PB";
        // PB is the last unit, so larger values keep growing in it: 2^60 / 2^50 = 1024.
        QTest::newRow("beyond PB") << (qint64(1) << 60) << "1024.0 PB";
        // 2^63 - 1 divided by 2^50 is just under 8192 and rounds up to it at one decimal.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8192.0 PB";
    }

    void format()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }
};
KORVANE_TEST(FormatBytesTest)

class SharedModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts from equal items and changes one field per copy, so each inequality can only come
    // from that field. A field added to DriveItem needs its own copy here to be covered.
    void itemsCompareEveryField()
    {
        const DriveItem a = sampleItem();
        QCOMPARE(a, sampleItem());
        DriveItem dirty = a;
        dirty.localDirty = true;
        // Negating == exercises the equality operator itself and does not depend on a separate !=
        // operator.
        QVERIFY(!(a == dirty));
        DriveItem synced = a;
        synced.syncStatus = ItemSyncStatus::Synced;
        QVERIFY(!(a == synced));
        DriveItem shared = a;
        shared.shared = true;
        QVERIFY(!(a == shared));
    }

    void pagination_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("totalPages");
        // Missing fields give page 1 and 0 total pages, so pages count from 1 and an empty reply
        // means there are none.
        QTest::newRow("empty") << QByteArray("{}") << qint64(1) << qint64(0);
        QTest::newRow("full") << QByteArray(R"({"page":2,"size":50,"totalElements":120,"totalPages":3})") << qint64(2)
                              << qint64(3);
        // Text is not converted to a number: "2" yields the default page 1, not 2, and an array
        // counts as missing too.
        QTest::newRow("wrong types") << QByteArray(R"({"page":"2","totalPages":[1]})") << qint64(1) << qint64(0);
        // Both numbers are valid JSON but lie far outside qint64. They must be caught before
        // conversion, since casting such a double to an integer is undefined, and they end up as
        // the defaults.
        QTest::newRow("huge") << QByteArray(R"({"page":1e300,"totalPages":-1e300})") << qint64(1) << qint64(0);
    }

    void pagination()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, page);
        QFETCH(qint64, totalPages);
        const Pagination p = Pagination::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(p.page, page);
        QCOMPARE(p.totalPages, totalPages);
    }

    // The first failed entry has only an id and shows the defaults: code INTERNAL_ERROR and an
    // empty message. The second has its own code and message, which must survive unchanged,
    // including the accented letter.
    void batchDeleteReadsDefaults()
    {
        const auto r = BatchDeleteResult::fromJson(parseObject(
            R"({"deleted":["a","b"],"failed":[{"id":"c"},{"id":"d","errorCode":"LOCKED","message":"verrouillé"}]})"));
        QCOMPARE(r.deleted, QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(r.failed.size(), 2);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments. A null QString equals an empty one, so the comparison does not tell
        // them apart.
        QCOMPARE(
            r.failed[0], (BatchDeleteFailure { QStringLiteral("c"), QStringLiteral("INTERNAL_ERROR"), QString() }));
        QCOMPARE(r.failed[1],
            (BatchDeleteFailure { QStringLiteral("d"), QStringLiteral("LOCKED"), QStringLiteral("verrouillé") }));
        // Absent lists are allowed and read as empty; only a list that is present with a wrong
        // shape is an error.
        QCOMPARE(BatchDeleteResult::fromJson({}), BatchDeleteResult {});
    }

    // One entry succeeded and one failed, yet the list holds a single element: the succeeded id
    // "x" must not leak into the failures. The missing code gets the same default as in batch
    // deletes.
    void batchOperationKeepsOnlyFailures()
    {
        const auto r = BatchOperationResult::fromJson(
            parseObject(R"({"succeeded":[{"id":"x"}],"failed":[{"id":"y","message":"non"}]})"));
        QCOMPARE(r.failed.size(), 1);
        QCOMPARE(r.failed[0].errorCode, QStringLiteral("INTERNAL_ERROR"));
        QCOMPARE(r.failed[0].message, QStringLiteral("non"));
    }

    // Each row breaks one level of the structure: the list itself, an entry in it, the required id
    // of an entry, and the type of the deleted ids.
    void batchRejectsWrongShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("failed not a list") << QByteArray(R"({"failed":{"id":"a"}})");
        QTest::newRow("entry not an object") << QByteArray(R"({"failed":["a"]})");
        // The id is the one field without a default, because a failure that names no item could
        // not be matched to anything.
        QTest::newRow("entry without id") << QByteArray(R"({"failed":[{"errorCode":"X"}]})");
        // Numbers are refused, not turned into the texts "1" and "2".
        QTest::newRow("deleted not texts") << QByteArray(R"({"deleted":[1,2]})");
    }

    void batchRejectsWrongShapes()
    {
        QFETCH(QByteArray, json);
        // The literals must stay valid JSON: text that fails to parse becomes an empty object,
        // which is accepted without an exception, and the row would then fail for the wrong
        // reason.
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, BatchDeleteResult::fromJson(QJsonDocument::fromJson(json).object()));
    }
};
KORVANE_TEST(SharedModelsTest)

#include "shared_models_test.moc"
