#include "features/files/application/item_permission_loaded.h"
#include "features/sharing/application/ownership_transfer.h"
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace korvane;
using korvane::test::FakeResponse;
using korvane::test::RecordedRequest;
using korvane::test::runTask;
using korvane::test::SharingFixture;

namespace {

const QString kTransferPath = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/transfer-ownership");

Recipient ownershipRecipient(const QString& id, SharePrincipalType type)
{
    Recipient recipient;
    recipient.id = id;
    recipient.type = type;
    recipient.displayName = id;
    return recipient;
}

} // namespace

// Giving an item to another user: who may be picked, when the request may go, and what
// a success and a failure leave behind, against the loopback service.
class OwnershipTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyUsersAreOffered()
    {
        const Recipient user = ownershipRecipient(QStringLiteral("u1"), SharePrincipalType::user);
        const RecipientSearchState mixed = RecipientSearchLoaded { { ownershipRecipient("g", SharePrincipalType::group),
            user, ownershipRecipient("c", SharePrincipalType::circle),
            ownershipRecipient("x@y.fr", SharePrincipalType::externalEmail),
            ownershipRecipient("o", SharePrincipalType::organization) } };
        QCOMPARE(ownershipCandidates(mixed), RecipientSearchState(RecipientSearchLoaded { { user } }));
        const RecipientSearchState groups
            = RecipientSearchLoaded { { ownershipRecipient("g", SharePrincipalType::group) } };
        QCOMPARE(ownershipCandidates(groups), RecipientSearchState(RecipientSearchEmpty {}));
        QCOMPARE(ownershipCandidates(RecipientSearchLoading {}), RecipientSearchState(RecipientSearchLoading {}));
    }

    void transferNeedsAUserAndTheAcknowledgementAndDropsTheCachedRight()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kTransferPath, [](const RecordedRequest&) { return FakeResponse::noContent(); });
        f.permissions.put(QStringLiteral("item-1"), ItemPermissionLoaded { SharePermission::manage, {}, f.clock.nowUtc() });
        OwnershipTransfer transfer(*f.remote, f.permissions, QStringLiteral("drive-1"), QStringLiteral("item-1"));
        transfer.select(ownershipRecipient(QStringLiteral("grp"), SharePrincipalType::group));
        QVERIFY(!transfer.selected());
        transfer.select(ownershipRecipient(QStringLiteral("user-2"), SharePrincipalType::user));
        QVERIFY(!transfer.canSubmit());
        QVERIFY(!runTask(transfer.submit()));
        transfer.setAcknowledged(true);
        QVERIFY(transfer.canSubmit());
        QCoro::Task<bool> first = transfer.submit();
        QVERIFY(transfer.submitting());
        QVERIFY(!runTask(transfer.submit()));
        QVERIFY(runTask(std::move(first)));
        const auto sent = f.service.requestsTo("POST", kTransferPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().jsonObject(), QJsonObject({ { "newOwnerUserId", "user-2" } }));
        QVERIFY(!f.permissions.get(QStringLiteral("item-1")));
    }

    void aFailureKeepsTheChoice()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kTransferPath, [](const RecordedRequest&) {
            return FakeResponse::error(403, QStringLiteral("Not the owner"), QStringLiteral("FORBIDDEN"));
        });
        OwnershipTransfer transfer(*f.remote, f.permissions, QStringLiteral("drive-1"), QStringLiteral("item-1"));
        transfer.select(ownershipRecipient(QStringLiteral("user-2"), SharePrincipalType::user));
        transfer.setAcknowledged(true);
        QVERIFY(!runTask(transfer.submit()));
        QVERIFY(transfer.failure());
        QCOMPARE(transfer.failure()->kind(), FailureKind::Forbidden);
        QCOMPARE(transfer.selected()->id, QStringLiteral("user-2"));
        QVERIFY(transfer.acknowledged());
        QVERIFY(transfer.canSubmit());
        transfer.dropSelection();
        QVERIFY(transfer.acknowledged());
        QVERIFY(!transfer.canSubmit());
    }
};

KORVANE_TEST(OwnershipTransferTest)

#include "ownership_transfer_test.moc"
