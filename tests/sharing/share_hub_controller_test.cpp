/*
 * Tests ShareHubController without widgets: recipients are staged and sent, then the requests
 * received and the recipients left are compared. The number staged decides the path taken by
 * share(): none sends nothing, one goes out as a single grant, several as one batch.
 * inviteExternal() takes its addresses directly. Each test makes the shares object before the
 * controller, which takes it by reference and must not outlive it.
 */
#include "features/sharing/application/share_hub_controller.h"
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

Recipient person(const QString& id, const QString& name, const QString& email = {})
{
    Recipient recipient;
    recipient.id = id;
    recipient.type = SharePrincipalType::user;
    recipient.displayName = name;
    recipient.email = email;
    return recipient;
}

} // namespace

class ShareHubControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stagingKeepsOneEntryPerId()
    {
        SharingFixture f;
        QVERIFY(f.start());
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        // Staging goes by id, so the second "u1" changes nothing. "u2" has neither name nor email,
        // and its id serves as its label.
        hub.stageRecipient(person("u1", "Ana"));
        hub.stageRecipient(person("u1", "Ana"));
        hub.stageRecipient(person("u2", "", ""));
        QVERIFY(!hub.stageTypedEmail("pas une adresse"));
        // A typed address is both id and label, kept as written. The comparison is case-sensitive:
        // the exact repeat is refused, while the lower-case form counts as another recipient.
        QVERIFY(hub.stageTypedEmail("Jo@Partenaire.fr"));
        QVERIFY(!hub.stageTypedEmail("Jo@Partenaire.fr"));
        QVERIFY(hub.stageTypedEmail("jo@partenaire.fr"));
        QCOMPARE(hub.staged(),
            (QList<StagedRecipient> { { "u1", SharePrincipalType::user, "Ana" }, { "u2", SharePrincipalType::user, "u2" },
                { "Jo@Partenaire.fr", SharePrincipalType::externalEmail, "Jo@Partenaire.fr" },
                { "jo@partenaire.fr", SharePrincipalType::externalEmail, "jo@partenaire.fr" } }));
        hub.unstage("u2");
        QCOMPARE(hub.staged().size(), 3);
    }

    void aBatchWithOneRejectionKeepsOnlyThatOneStaged()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.rejectInBatch("u2", "Politique de partage");
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        hub.stageRecipient(person("u1", "Ana"));
        hub.stageRecipient(person("u2", "Bea"));
        hub.stageTypedEmail("c@partenaire.fr");
        // One rejection makes the whole call false, though the other two recipients did get their
        // share.
        QVERIFY(!runTask(hub.share(SharePreset::editor, true, QStringLiteral("Bonjour"))));
        // Those accepted leave the staged list, so sharing again would send "u2" alone and grant
        // nothing twice.
        QCOMPARE(hub.staged(), (QList<StagedRecipient> { { "u2", SharePrincipalType::user, "Bea" } }));
        QCOMPARE(hub.lastBatchFailures().size(), 1);
        QCOMPARE(hub.lastBatchFailures().first().message, QStringLiteral("Politique de partage"));
        QCOMPARE(f.shares.shares("item-1").size(), 2);
        const QJsonObject body = f.service.requestsTo("POST", kSharesRoute + "/batch").first().jsonObject();
        QCOMPARE(body.value("permission").toString(), QStringLiteral("WRITE"));
        QCOMPARE(body.value("disableDownload").toBool(), true);
        QCOMPARE(body.value("recipients").toArray().size(), 3);
    }

    void oneStagedRecipientIsOneGrant()
    {
        SharingFixture f;
        QVERIFY(f.start());
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        // With nothing staged the call succeeds without a request.
        QVERIFY(runTask(hub.share(SharePreset::viewer, false, std::nullopt)));
        QCOMPARE(f.service.requests().size(), 0);

        hub.stageRecipient(person("u1", "Ana"));
        // A refused single grant keeps its recipient staged for a retry. It was not a batch, so it
        // leaves no batch failures.
        f.shares.refuseChanges(FakeResponse::error(403, "interdit"));
        QVERIFY(!runTask(hub.share(SharePreset::viewer, false, std::nullopt)));
        QCOMPARE(hub.staged().size(), 1);
        QVERIFY(hub.lastBatchFailures().isEmpty());

        f.shares.acceptChanges();
        QVERIFY(runTask(hub.share(SharePreset::viewer, false, std::nullopt)));
        QVERIFY(hub.staged().isEmpty());
        // The refused attempt counts too: one 403 and one success make two requests, both to the
        // single-share route.
        QCOMPARE(f.requests("POST", kSharesRoute), 2);
        QCOMPARE(f.requests("POST", kSharesRoute + "/batch"), 0);
    }

    void inviteExternalSendsValidAddressesOnce()
    {
        SharingFixture f;
        QVERIFY(f.start());
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        // With no valid address left there is an empty result and no request.
        QVERIFY(!runTask(hub.inviteExternal({ "nope", "" }, SharePreset::editor, std::nullopt)));
        QCOMPARE(f.service.requests().size(), 0);
        // "mot" is dropped and the repeated address merged, so three inputs become one recipient.
        // It still goes through the batch route, unlike a single recipient in share().
        const std::optional<BatchShareResult> result
            = runTask(hub.inviteExternal({ "a@b.fr", "mot", "a@b.fr" }, SharePreset::editor, std::nullopt));
        QVERIFY(result);
        QCOMPARE(f.requests("POST", kSharesRoute + "/batch"), 1);
        const QJsonObject body = f.service.requestsTo("POST", kSharesRoute + "/batch").first().jsonObject();
        QCOMPARE(body.value("recipients").toArray().size(), 1);
        QCOMPARE(body.value("disableDownload").toBool(), false);
        QVERIFY(!body.contains("note"));
        // Invitations do not pass through the staged list, so it stays empty.
        QVERIFY(hub.staged().isEmpty());
    }
};

KORVANE_TEST(ShareHubControllerTest)

#include "share_hub_controller_test.moc"
