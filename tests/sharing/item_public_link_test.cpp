/*
 * Checks the owner's side of an item's public link, from reading its JSON and choosing its address
 * to the requests each change sends. ItemLinkFixture chains the loopback service, the HTTP client,
 * the data source and the cubit; its start() has to succeed before a test touches the last three.
 * Tests that use the network seed the fake store, run the cubit's or data source's coroutines
 * through runTask, then compare the state with the requests the service recorded. The rest call
 * parsing, form and text functions directly, with fixed instants where time matters, and the slots
 * ending in _data feed rows to the slot they are named after.
 */
#include "core/common/clock.h"
#include "features/sharing/application/item_public_link_cubit.h"
#include "features/sharing/application/link_access_form.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/domain/public_link.h"
#include "features/sharing/domain/public_link_failure.h"
#include "features/sharing/domain/public_link_url.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/fake_item_links.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace korvane;
using korvane::test::FakeItemLinks;
using korvane::test::FakeResponse;
using korvane::test::FakeService;
using korvane::test::runTask;

namespace {

const QString kDrive = QStringLiteral("drive-1");
const QString kItem = QStringLiteral("item-1");
// Repeats the two ids above: if one changes without this path, changes() matches no request and
// returns an empty list.
const QString kPath = QStringLiteral("/api/v1/drives/drive-1/items/item-1/public-link");

// Text that does not parse gives an empty object, so a typo in a literal shows up as missing
// members and not as a parse error.
QJsonObject jsonOf(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The real client and data source against the loopback HTTPS fake, at a fixed instant.
struct ItemLinkFixture {
    // Members are destroyed in reverse order, so the cubit goes before the data source, client and
    // clock it was built on, and the service goes last. Keep this order when adding one.
    FakeService service { FakeService::Tls };
    FakeItemLinks links { service };
    // The same instant as the "now" of the tests without a fixture. Rows choose their expiry dates
    // around it: 2026-05-31 is past, 2026-09-01 is still to come.
    ManualClock clock { QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<PublicLinkRemoteDatasource> remote;
    std::unique_ptr<ItemPublicLinkCubit> cubit;
    int keysMade = 0;

    // Returns false when the service does not start, leaving the three pointers null; callers
    // check it before going on.
    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        // The count rises before use, so the first key is "key-1" and the next "key-2", which lets
        // a test name the exact header. The lambda holds this, so the fixture must stay where it
        // was built.
        remote = std::make_unique<PublicLinkRemoteDatasource>(
            *client, [this] { return QStringLiteral("key-%1").arg(++keysMade); });
        cubit = std::make_unique<ItemPublicLinkCubit>(*remote, clock);
        return true;
    }

    // The changing requests sent to the link, as "METHOD body", the body as it went out:
    // the service reads its members in order.
    QStringList changes() const
    {
        QStringList sent;
        for (const auto& request : service.requests()) {
            // Loads are GETs and would only blur the list. Trimming matters for a request without
            // a body: "DELETE " becomes "DELETE", as the revoke row expects.
            if (request.path == kPath && request.method != "GET")
                sent << (QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.body)).trimmed();
        }
        return sent;
    }
};

} // namespace

// Lets the settings travel as a test data column and come back through QFETCH. The macro has to
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(korvane::PublicLinkSettings)

// The owner's public link: its record, the address given out, the failure texts, the
// data source's requests and the state holder's roads against the loopback service.
class ItemPublicLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkIsReadAndItsAccessFollowsTheClock()
    {
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        // One record with several oddities: the address is padded, the password flag comes under
        // "hasPassword", the counts are fractions and the permission is unknown. The checks below
        // expect a trimmed address, 3.9 cut to 3, 5.5 cut to 5, and the permission kept as it
        // came.
        const PublicLink legacy = PublicLink::fromJson(jsonOf(
            "{\"token\":\"t\",\"url\":\" https://x/s \",\"hasPassword\":true,\"downloadsCount\":3.9,"
            "\"maxDownloads\":5.5,\"permission\":\"weird\"}"));
        QCOMPARE(legacy.url, QStringLiteral("https://x/s"));
        QVERIFY(legacy.requiresPassword);
        QCOMPARE(legacy.downloadsCount, 3);
        QCOMPARE(legacy.maxDownloads, 5);
        QCOMPARE(legacy.permission, QStringLiteral("weird"));
        QCOMPARE(generalAccessModeOf(legacy, now), GeneralAccessMode::passwordLink);
        QCOMPARE(generalAccessModeOf(std::nullopt, now), GeneralAccessMode::restricted);
        // The expiry instant itself already counts as expired: 08:00:00 against a clock at
        // 08:00:00 is restricted, while one second later, in the next record, is still open.
        const PublicLink expired = PublicLink::fromJson(jsonOf(R"({"token":"t","expiresAt":"2026-06-01T08:00:00Z"})"));
        QCOMPARE(generalAccessModeOf(expired, now), GeneralAccessMode::restricted);
        const PublicLink open = PublicLink::fromJson(jsonOf(R"({"token":"t","expiresAt":"2026-06-01T08:00:01Z"})"));
        QCOMPARE(generalAccessModeOf(open, now), GeneralAccessMode::publicLink);
        // Has no expiry, so the revocation alone makes it inactive.
        const PublicLink revoked = PublicLink::fromJson(jsonOf(R"({"token":"t","revokedAt":"2026-01-01T00:00:00Z"})"));
        QVERIFY(!revoked.isActive(now));
    }

    // The link's own address is given out only when it can be shared; otherwise the address is
    // rebuilt as the base, "/share/" and the token.
    void addressGivenOut_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("https://share.example");
        QTest::newRow("shareable") << base << "https://links.example/s/abc" << "abc" << "https://links.example/s/abc";
        QTest::newRow("http") << base << "http://links.example/s/abc" << "abc" << "https://share.example/share/abc";
        // The test registers this host as " docs.example ", with spaces and in lower case, so the
        // row also shows that padding and letter case do not matter.
        QTest::newRow("editor host") << base << "https://Docs.Example/x" << "abc" << "https://share.example/share/abc";
        QTest::newRow("localhost") << base << "https://localhost/x" << "abc" << "https://share.example/share/abc";
        QTest::newRow("emulator host") << base << "https://10.0.2.2/x" << "abc" << "https://share.example/share/abc";
        // The base ends with a slash here, and the result must not hold a double one.
        QTest::newRow("no url, trailing slash") << base + u'/' << QString() << "abc" << "https://share.example/share/abc";
        // The token is percent-encoded, its slash included, so it stays a single path segment: "a
        // b/c" becomes "a%20b%2Fc".
        QTest::newRow("space in token") << base << QString() << "a b/c" << "https://share.example/share/a%20b%2Fc";
    }

    void addressGivenOut()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        const PublicLinkUrl urls(base, { QStringLiteral(" docs.example ") });
        PublicLink link;
        link.token = token;
        if (!url.isEmpty())
            link.url = url;
        QCOMPARE(urls.forLink(link), expected);
    }

    // The kind picks the exception the test builds: 0 is forbidden, 1 network, 2 validation, and
    // anything else a plain runtime_error.
    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The failure's own message, "raw", is replaced by a fixed text, whereas the network row
        // below keeps its message and only loses the padding.
        QTest::newRow("forbidden") << 0 << "raw" << "Vous n'avez pas les droits pour partager cet element.";
        QTest::newRow("network keeps its own") << 1 << " Pas de réseau " << "Pas de réseau";
        // The identifier is in capitals here; failuresShowAScrubbedTextAndFreeTheHolder sends the
        // same one in small letters, so both forms are covered.
        QTest::newRow("uuid scrubbed") << 2 << "Item 3F2504E0-4F89-11D3-9A0C-0305E82C3301 is locked"
                                       << "Item cet element is locked";
        QTest::newRow("not a failure") << 3 << "boom" << "Une erreur est survenue.";
    }

    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        std::exception_ptr error;
        if (kind == 0)
            error = std::make_exception_ptr(ForbiddenFailure(message));
        else if (kind == 1)
            error = std::make_exception_ptr(NetworkFailure(message));
        else if (kind == 2)
            error = std::make_exception_ptr(ValidationFailure(message));
        else
            error = std::make_exception_ptr(std::runtime_error("boom"));
        QCOMPARE(publicLinkFailureMessage(error), expected);
        // None of the four kinds may pass for "the link already exists". A conflict does, whatever
        // its message, but a validation failure does so only with the code PUBLIC_LINK_EXISTS,
        // which kind 2 lacks.
        QVERIFY(!isPublicLinkAlreadyExists(error));
        QVERIFY(isPublicLinkAlreadyExists(std::make_exception_ptr(ConflictFailure(message))));
        QVERIFY(isPublicLinkAlreadyExists(
            std::make_exception_ptr(ValidationFailure(message, QStringLiteral("PUBLIC_LINK_EXISTS")))));
    }

    // Each row gives the link held by the service before the load (empty for none), the operation,
    // the settings to save and the one request expected, as changes() writes it. An empty
    // expectation means nothing may be sent. Bodies are compared as text, so the order of the
    // members counts.
    void changesSendExactBodies_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<PublicLinkSettings>("settings");
        QTest::addColumn<QString>("expected");
        const PublicLinkSettings none;
        PublicLinkSettings full;
        full.password = QStringLiteral("s3cret-pass");
        full.maxDownloads = 4;
        full.expiresAt = QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::UTC);
        full.permission = QStringLiteral("COMMENT");
        full.allowComment = true;
        // With every optional value set, each one is sent. The four flags go out even when false,
        // as the rows saving empty settings show, while unset optional values are left out.
        QTest::newRow("save, no link") << QByteArray() << "save" << full
                                       << R"(POST {"password":"s3cret-pass","maxDownloads":4,"expiresAt":"2026-07-01T00:00:00.000Z","allowWatermark":false,"allowComment":true,"requireAuthentication":false,"disableDownload":false,"permission":"COMMENT"})";
        // The stored link ended a day before the fixture's clock, so it counts as no link: the
        // save is a POST and says nothing of the old password.
        QTest::newRow("save, expired link creates")
            << QByteArray(R"({"token":"old","expiresAt":"2026-05-31T08:00:00Z","requiresPassword":true})") << "save"
            << none
            << R"(POST {"allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        // What the stored link has and the settings lack is turned into a removal: expiry and
        // limit are both unset in the form, so both remove flags are sent.
        QTest::newRow("save drops expiry and limit the form dropped")
            << QByteArray(R"({"token":"t","expiresAt":"2026-09-01T00:00:00Z","maxDownloads":3})") << "save" << none
            << R"(PATCH {"removeMaxDownloads":true,"removeExpiresAt":true,"allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        PublicLinkSettings kept = none;
        kept.expiresAt = QDateTime(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC);
        // A new expiry replaces the old one by its value alone; removeExpiresAt must not go with
        // it.
        QTest::newRow("save keeps a changed expiry, never both")
            << QByteArray(R"({"token":"t","expiresAt":"2026-09-01T00:00:00Z"})") << "save" << kept
            << R"(PATCH {"expiresAt":"2026-10-01T00:00:00.000Z","allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        // Neither a new password nor a removal was asked for, so the body does not mention the
        // password and the stored one stays.
        QTest::newRow("save, protected link, password kept")
            << QByteArray(R"({"token":"t","requiresPassword":true})") << "save" << none
            << R"(PATCH {"allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        PublicLinkSettings removal = none;
        removal.removePassword = true;
        removal.password = QStringLiteral("ignored-pass");
        // Both fields are set, and only the removal is sent; "ignored-pass" must not appear in the
        // body.
        QTest::newRow("removal wins over a password")
            << QByteArray(R"({"token":"t","requiresPassword":true})") << "save" << removal
            << R"(PATCH {"removePassword":true,"allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        QTest::newRow("makePublic, no link") << QByteArray() << "makePublic" << none
                                             << R"(POST {"allowWatermark":false,"allowComment":false,"requireAuthentication":false,"disableDownload":false})";
        // Unlike a save, opening an existing link sends the password removal alone and leaves its
        // other options out of the body.
        QTest::newRow("makePublic, protected link")
            << QByteArray(R"({"token":"t","requiresPassword":true})") << "makePublic" << none
            << R"(PATCH {"removePassword":true})";
        QTest::newRow("makePublic, open link sends nothing") << QByteArray(R"({"token":"t"})") << "makePublic" << none
                                                             << QString();
        QTest::newRow("revoke") << QByteArray(R"({"token":"t"})") << "revoke" << none << "DELETE";
    }

    // The link is stored before the load, so the cubit knows it when the change starts and can
    // choose between creating, changing and sending nothing.
    void changesSendExactBodies()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, operation);
        QFETCH(PublicLinkSettings, settings);
        QFETCH(QString, expected);
        ItemLinkFixture f;
        QVERIFY(f.start());
        if (!stored.isEmpty())
            f.links.setLink(kItem, jsonOf(stored));
        runTask(f.cubit->load(kDrive, kItem));
        QVERIFY(f.cubit->is<ItemPublicLinkLoaded>());
        // Only save reports success through its result; the other two are judged by the requests
        // and the state checked below. Any other operation name ends up as a revoke.
        if (operation == u"save")
            QVERIFY(runTask(f.cubit->save(kDrive, kItem, settings)));
        else if (operation == u"makePublic")
            runTask(f.cubit->makePublic(kDrive, kItem));
        else
            runTask(f.cubit->revoke(kDrive, kItem));
        // An empty expectation has to become an empty list: a list holding one empty string would
        // not match "no request".
        QCOMPARE(f.changes(), expected.isEmpty() ? QStringList() : QStringList { expected });
        const auto* loaded = f.cubit->as<ItemPublicLinkLoaded>();
        QVERIFY(loaded);
        QVERIFY(!loaded->mutating);
        const std::optional<QJsonObject> now = f.links.link(kItem);
        // The state must agree with the service's store after the change, both on whether a link
        // exists and on its token.
        QCOMPARE(loaded->link.has_value(), now.has_value());
        if (now)
            QCOMPARE(loaded->link->token, now->value(u"token").toString());
    }

    // Each creation carries a key of its own from the data source's generator; changes
    // carry none.
    void creationsCarryAFreshKeyFromTheGenerator()
    {
        ItemLinkFixture f;
        QVERIFY(f.start());
        // Calls the data source directly, so no cubit state decides which requests go out.
        runTask(f.remote->create(kDrive, kItem));
        runTask(f.remote->revoke(kDrive, kItem));
        runTask(f.remote->create(kDrive, kItem));
        runTask(f.remote->update(kDrive, kItem, PublicLinkChange { .removePassword = true }));
        QStringList keys;
        for (const auto& request : f.service.requests()) {
            if (request.path == kPath)
                keys << QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.header("idempotency-key"));
        }
        // These strings are not trimmed, so "DELETE " and "PATCH " with nothing after the space
        // mean that no key was sent.
        QCOMPARE(keys, QStringList({ "POST key-1", "DELETE ", "POST key-2", "PATCH " }));
    }

    // Someone else made the link while the form was filled: the link is reloaded, nothing
    // of the form (its password above all) is applied, and the owner is told so.
    void existingLinkOnSaveReloadsAndSaysSo()
    {
        ItemLinkFixture f;
        QVERIFY(f.start());
        runTask(f.cubit->load(kDrive, kItem));
        // Stored after the load, so the cubit still believes there is no link and tries to create
        // one.
        f.links.setLink(kItem, jsonOf(R"({"token":"theirs"})"));
        // The spy has to exist before the save, or it would miss the signal.
        QSignalSpy notApplied(f.cubit.get(), &ItemPublicLinkCubit::settingsNotApplied);
        PublicLinkSettings settings;
        settings.password = QStringLiteral("typed-password");
        QVERIFY(!runTask(f.cubit->save(kDrive, kItem, settings)));
        QCOMPARE(notApplied.size(), 1);
        QCOMPARE(notApplied.at(0).at(0).toString(), ItemPublicLinkCubit::kNotAppliedMessage);
        const auto* loaded = f.cubit->as<ItemPublicLinkLoaded>();
        QVERIFY(loaded && loaded->link);
        QCOMPARE(loaded->link->token, QStringLiteral("theirs"));
        // Had the typed password been applied, the link would now require one.
        QVERIFY(!loaded->link->requiresPassword);
        QVERIFY(!f.cubit->isBusy());
    }

    void failuresShowAScrubbedTextAndFreeTheHolder()
    {
        ItemLinkFixture f;
        QVERIFY(f.start());
        f.links.setLink(kItem, jsonOf(R"({"token":"t"})"));
        runTask(f.cubit->load(kDrive, kItem));
        // Replaces the service's answer to the next change, here with a refusal that quotes an
        // identifier the owner should not see.
        f.links.refuseNextChange(
            FakeResponse::error(422, QStringLiteral("Item 3f2504e0-4f89-11d3-9a0c-0305e82c3301 is locked")));
        PublicLinkSettings settings;
        settings.password = QStringLiteral("never-logged-pw");
        QVERIFY(!runTask(f.cubit->save(kDrive, kItem, settings)));
        const auto* error = f.cubit->as<ItemPublicLinkError>();
        QVERIFY(error);
        QVERIFY2(!error->message.contains(u"3f2504e0") && !error->message.contains(u"never-logged-pw"),
            qPrintable(error->message));
        // A failed change must release the cubit, otherwise later ones would be ignored as in
        // aChangeWhileOneRunsIsIgnored.
        QVERIFY(!f.cubit->isBusy());
        // After an error no link is known, so the next save creates one.
        f.links.setLink(kItem, jsonOf(R"({"token":"t","expiresAt":"2020-01-01T00:00:00Z"})"));
        QVERIFY(runTask(f.cubit->save(kDrive, kItem, {})));
        // The refused PATCH was recorded too, so only the last entry belongs to this save.
        QVERIFY(f.changes().last().startsWith(u"POST "));
    }

    void aChangeWhileOneRunsIsIgnored()
    {
        ItemLinkFixture f;
        QVERIFY(f.start());
        runTask(f.cubit->load(kDrive, kItem));
        // Despite its name, the call can also script a success; the delay of 200 ms keeps the
        // first change running while the second is tried.
        f.links.refuseNextChange(FakeResponse::data(QJsonObject { { "token", "slow" } }).withDelay(200));
        // A QCoro task starts running when it is called, so the cubit is already busy on the next
        // line, before any event is handled.
        QCoro::Task<> first = f.cubit->makePublic(kDrive, kItem);
        QVERIFY(f.cubit->isBusy());
        QCOMPARE(f.cubit->as<ItemPublicLinkLoaded>()->mutating, true);
        runTask(f.cubit->revoke(kDrive, kItem));
        runTask(std::move(first));
        // Counted after both tasks have ended: the revoke was dropped, not queued behind the first
        // change.
        QCOMPARE(f.changes().size(), 1);
        QCOMPARE(f.cubit->as<ItemPublicLinkLoaded>()->link->token, QStringLiteral("slow"));
    }

    void lateAnswerAfterCloseTouchesNothing()
    {
        ItemLinkFixture f;
        QVERIFY(f.start());
        runTask(f.cubit->load(kDrive, kItem));
        f.links.refuseNextChange(FakeResponse::data(QJsonObject { { "token", "late" } }).withDelay(100));
        QCoro::Task<> change = f.cubit->makePublic(kDrive, kItem);
        // Created once the change has started, so the switch to the mutating state is not counted
        // and any signal seen here would come after that point.
        QSignalSpy changed(f.cubit.get(), &ItemPublicLinkCubit::stateChanged);
        f.cubit->close();
        // The task still has to run to its end after the close, since the late answer is what this
        // test is about.
        runTask(std::move(change));
        QCOMPARE(changed.size(), 0);
        // The state is still the loaded one from before, without a link: the token "late" was not
        // taken in.
        QVERIFY(!f.cubit->as<ItemPublicLinkLoaded>()->link);
    }

    // The last three columns hold the error expected, the password sent and whether a removal is
    // asked for. Rows with an error leave the other two at their empty values, which the test does
    // not reach.
    void passwordRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hadPassword");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("removePassword");
        const int password = int(GeneralAccessMode::passwordLink);
        const int open = int(GeneralAccessMode::publicLink);
        // Three spaces count as an empty field, and a new protected link cannot do without a
        // password.
        QTest::newRow("new link, empty") << password << "   " << false << false << "Mot de passe requis" << QString() << false;
        // The existing password does not excuse a short new one: once something is typed, the
        // length rule applies.
        QTest::newRow("seven") << password << "1234567" << true << false << "Minimum 8 caractères" << QString() << false;
        // Spaces are cut before the length is measured and before sending, so twelve typed
        // characters with a space count of three become the eight digits.
        QTest::newRow("eight, trimmed") << password << "  12345678 " << false << false << QString() << "12345678" << false;
        QTest::newRow("empty keeps the old one") << password << "" << true << false << QString() << QString() << false;
        // An expired link is replaced on save: an empty field would make the new one open.
        QTest::newRow("expired, empty") << password << "" << true << true << "Mot de passe requis" << QString() << false;
        // The typed text has the eight characters required, so it is the public mode and not its
        // length that leaves it out.
        QTest::newRow("public drops a password") << open << "ignored1" << true << false << QString() << QString() << true;
        QTest::newRow("public, none to drop") << open << "" << false << false << QString() << QString() << false;
    }

    void passwordRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(bool, hadPassword);
        QFETCH(bool, expired);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        QFETCH(bool, removePassword);
        LinkAccessForm form;
        form.mode = GeneralAccessMode(mode);
        form.password = typed;
        form.maxDownloads = QStringLiteral(" 12 ");
        PublicLink shown;
        shown.token = QStringLiteral("t");
        shown.requiresPassword = hadPassword;
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        if (expired)
            shown.expiresAt = now.addSecs(-60);
        const auto result = linkSettingsFromForm(form, shown, now);
        // Error rows end here. In either branch std::get throws if the form gave the other kind of
        // result, which fails the row.
        if (!error.isEmpty()) {
            QCOMPARE(std::get<LinkPasswordError>(result).message, error);
            return;
        }
        const auto& settings = std::get<PublicLinkSettings>(result);
        QCOMPARE(settings.password.value_or(QString()), sent);
        // The line above reads an unset password as empty text; this one makes sure that "no
        // password" is truly unset and not an empty string.
        QCOMPARE(settings.password.has_value(), !sent.isEmpty());
        QCOMPARE(settings.removePassword, removePassword);
        // The form held " 12 ", so each accepted row also shows that the limit is trimmed and read
        // as a number.
        QCOMPARE(settings.maxDownloads, 12);
        QCOMPARE(settings.permission, QStringLiteral("READ"));
    }

    // A scripted source shows that bytes of 240 and above are drawn again, that the rest
    // index the alphabet modulo 60, and that a failing source gives no password at all.
    void generatorDrawsUniformlyAndFailsClosed()
    {
        // 240 and 255 are thrown away; 0 gives A, 59 gives %, 60 wraps to 0 and gives A, and 239
        // wraps to 59 and gives %. Twelve ones then give twelve B, so 18 bytes make 16 characters.
        // Stopping at 240, which is 4 times 60, gives each letter exactly four byte values.
        QList<unsigned char> script { 240, 255, 0, 59, 60, 239 };
        for (int i = 0; i < 12; ++i)
            script << 1;
        const auto scripted = [&script](unsigned char* bytes, int count) {
            for (int i = 0; i < count; ++i)
                bytes[i] = script.takeFirst();
            return true;
        };
        const std::optional<QString> password = generateLinkPassword(scripted);
        QVERIFY(password);
        QCOMPARE(*password, QStringLiteral("A%A%") + QString(12, QLatin1Char('B')));
        // Every scripted byte was used and none was asked for beyond them, so a generator that
        // draws a different number of bytes needs a new script.
        QVERIFY(script.isEmpty());
        QCOMPARE(generateLinkPassword([](unsigned char*, int) { return false; }), std::nullopt);
        // The system's bytes cannot be predicted, so only the length and the alphabet are checked.
        const std::optional<QString> real = generateLinkPassword(systemLinkRandomBytes());
        QVERIFY(real);
        QCOMPARE(real->size(), kLinkPasswordLength);
        for (const QChar c : *real)
            QVERIFY(kLinkPasswordAlphabet.contains(c));
    }

    // Saving an unchanged form sends back what the link holds: nothing the owner did
    // not touch is removed, and a mutating republish keeps the form's signature.
    void formRoundTripsALink()
    {
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        PublicLink link = PublicLink::fromJson(jsonOf(R"({"token":"t","requiresPassword":true,"maxDownloads":3,"expiresAt":"2026-09-01T00:00:00Z","allowComment":true,"permission":"COMMENT"})"));
        const LinkAccessForm form = linkFormFromLink(link, now);
        QCOMPARE(form.mode, GeneralAccessMode::passwordLink);
        // The form opens with an empty password field; with a protected link that has not expired,
        // passwordRules shows that empty means keeping the old one.
        QCOMPARE(form.password, QString());
        const auto settings = std::get<PublicLinkSettings>(linkSettingsFromForm(form, link, now));
        QCOMPARE(settings.maxDownloads, 3);
        QCOMPARE(settings.expiresAt, link.expiresAt);
        QVERIFY(settings.allowComment);
        QCOMPARE(settings.permission, QStringLiteral("COMMENT"));
        // Neither a new password nor a removal, so saving leaves the protection as it is.
        QVERIFY(!settings.password && !settings.removePassword);
        const QString signature = linkSignature(link);
        QCOMPARE(linkSignature(std::nullopt), QStringLiteral("none"));
        // A download by a visitor changes the count but not the signature, while dropping the
        // limit, which the owner can edit, changes it.
        link.downloadsCount = 7;
        QCOMPARE(linkSignature(link), signature);
        link.maxDownloads.reset();
        QVERIFY(linkSignature(link) != signature);
        QCOMPARE(linkFormFromLink(std::nullopt, now).permission, QStringLiteral("READ"));
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it.
KORVANE_TEST(ItemPublicLinkTest)

#include "item_public_link_test.moc"
