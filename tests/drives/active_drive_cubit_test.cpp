/*
 * Takes the holder of the active drive through start, selection, personal-drive load, reset and
 * closing, against scripted HTTP routes. Besides the published state, the tests follow what a
 * drive change touches: the remembered id in the preferences, the access token in the secure
 * store, the permission cache and the navigation history. A test scripts its routes, sign-in and
 * remembered id first, since the action under test reads them, then runs the action and compares
 * these stores and the recorded requests. The workspace switch route shows whether the token was
 * aligned to the drive: POST for an organization, DELETE for the personal space.
 */
#include "drives_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The fixture is rebuilt before every test function and every data row, so routes, stores and
// request counts start afresh each time.
class ActiveDriveCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

    void servePersonal()
    {
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"),
            FakeResponse::data(driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL"))));
    }
    // Empty in any state other than loaded, so a comparison fails with a readable value instead of
    // reading a null pointer.
    QString loadedId() const
    {
        const auto* loaded = f->cubit->as<ActiveDriveLoaded>();
        return loaded ? loaded->drive.id : QString();
    }
    // Writes the preference directly, as if an earlier launch had left it there.
    void remember(const QString& id) { f->preferences.setString(QStringLiteral("korvane.last_drive_id"), id); }
    // Unlike the drives made by driveJson(), this one names its organization, which is what the
    // token is aligned to.
    void serveOrgDrive(const QString& id, const QString& orgId)
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/") + id, FakeResponse::data(orgDriveJson(id, orgId)));
    }
    void serveSwitch(const QString& token)
    {
        const QJsonObject answer { { QStringLiteral("access_token"), token }, { QStringLiteral("expires_in"), 600 } };
        // The wildcard method answers both directions of the switch with the same token; tests
        // tell them apart by the recorded method.
        f->service.on("*", QStringLiteral("/api/v1/me/active-workspace"), FakeResponse::json(200, answer));
    }
    // Context of the file browser in the previous drive: a cached permission and a history.
    void fillBrowserContext()
    {
        f->permissionCache.put(
            QStringLiteral("item-1"), ItemPermissionLoaded { SharePermission::edit, {}, f->clock.nowUtc() });
        f->history.push(QStringLiteral("folder-1"));
    }
    // True only when both the permission and the history survive.
    bool browserContextKept() const
    {
        return f->permissionCache.get(QStringLiteral("item-1")).has_value() && !f->history.state().entries.isEmpty();
    }
    // Not the plain opposite of browserContextKept(): both parts must be gone here, so a context
    // cleared by half fails either check.
    bool browserContextGone() const
    {
        return !f->permissionCache.get(QStringLiteral("item-1")) && f->history.state() == NavigationHistoryState {};
    }
    // Read straight from the secure store, so it shows what was really saved.
    std::optional<QString> storedAccessToken() const
    {
        return f->secureStore->value(SecureTokenStorage::accessTokenKey);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void bootstrapRestoresRememberedDrive()
    {
        remember(QStringLiteral("o1"));
        servePersonal();
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            FakeResponse::data(driveJson(QStringLiteral("o1"), QStringLiteral("ORGANIZATION"))));
        // Attached before the start so that the first transition is counted too.
        QSignalSpy changes(f->cubit.get(), &StateHolderBase::stateChanged);
        QVERIFY(f->cubit->is<ActiveDriveInitial>());
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(changes.count(), 2); // loading, loaded
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
        // When the remembered drive loads, the personal one is not even asked for.
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/me/drive")).size(), 0);
    }

    void bootstrapWithoutRememberedDriveLoadsPersonal()
    {
        servePersonal();
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("p1"));
        // A personal drive loaded for want of another becomes the remembered one.
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("p1")));
    }

    // Sign-out forgets the remembered drive; signing in again, the user lands in the
    // organization the service kept for the account (the token's claim) instead of being
    // switched to the personal space. Without a matching drive, or when the list fails,
    // the personal drive loads as before.
    void signInResumesTokenOrganization_data()
    {
        QTest::addColumn<QString>("tokenOrg"); // empty: the personal space
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("switches");
        // No switch: the token already names the organization of the drive that gets loaded.
        QTest::newRow("organization kept") << "org-acme" << 200 << "o1" << 0;
        // Found all the same; the token is then aligned to the drive's own spelling.
        QTest::newRow("claim in another letter case") << "ORG-ACME" << 200 << "o1" << 1;
        // No claim and a personal drive already agree, so nothing is switched.
        QTest::newRow("personal space") << "" << 200 << "p1" << 0;
        // The token names an organization with no drive in the list, so the personal drive loads
        // and the token has to follow it with one switch.
        QTest::newRow("organization left meanwhile") << "org-gone" << 200 << "p1" << 1;
        // A failed list is treated like a list without a match, even though o1 would have been in
        // it.
        QTest::newRow("drive list fails") << "org-acme" << 500 << "p1" << 1;
    }
    void signInResumesTokenOrganization()
    {
        QFETCH(QString, tokenOrg);
        QFETCH(int, listStatus);
        QFETCH(QString, expected);
        QFETCH(int, switches);
        remember(QStringLiteral("o1"));
        // Plays the sign-out: it must clear the remembered id before the new sign-in, or the start
        // would simply load o1 by its id.
        f->cubit->reset();
        QVERIFY(!f->remembered());
        // An empty column means a token without any organization claim.
        f->signIn(tokenOrg.isEmpty() ? std::nullopt : std::optional<QString>(tokenOrg));
        servePersonal();
        // The switch hands back a token without an organization, as for the personal space.
        serveSwitch(accessTokenForOrg(std::nullopt));
        // Drives are matched by organization, not by id: the claim "org-acme" leads to o1, and so
        // does "ORG-ACME".
        const QJsonArray drives { driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL")),
            orgDriveJson(QStringLiteral("o1"), QStringLiteral("org-acme")) };
        f->service.on("GET", QStringLiteral("/api/v1/drives"),
            listStatus == 200 ? FakeResponse::json(200, QJsonObject { { QStringLiteral("data"), drives } })
                              : FakeResponse::error(listStatus, QStringLiteral("down")));

        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), expected);
        QCOMPARE(f->remembered(), std::optional<QString>(expected));
        // In the rows that end on p1 every switch is a DELETE; the single switch in the
        // letter-case row is therefore no DELETE.
        QCOMPARE(f->switchRequests(), switches);
        // Never sent to the personal space while the token's organization has a drive.
        QCOMPARE(f->service.requestsTo("DELETE", QStringLiteral("/api/v1/me/active-workspace")).size(),
            expected == u"p1" ? switches : 0);
    }

    // A remembered drive that cannot be read never blocks the start: a drive that is
    // gone or out of reach for good is forgotten for the personal drive; a transient
    // failure loads the personal drive for this session and keeps the remembered id for
    // the next launch. Only a personal drive that fails too shows the error.
    void rememberedDriveThatCannotBeRead_data()
    {
        QTest::addColumn<int>("rememberedStatus"); // 0: connection dropped; 200: malformed drive
        QTest::addColumn<int>("personalStatus"); // 200: the personal drive
        QTest::addColumn<QString>("remembered"); // afterwards; empty: none
        QTest::addColumn<int>("errorKind"); // -1: the personal drive is loaded
        // Gives the -1 of the errorKind column a name; real failure kinds are compared as
        // integers.
        const int loaded = -1;
        QTest::newRow("not found") << 404 << 200 << "p1" << loaded;
        QTest::newRow("access lost") << 403 << 200 << "p1" << loaded;
        QTest::newRow("gone") << 410 << 200 << "p1" << loaded;
        // A 200 whose body has no id counts as lost for good, like a 404, so p1 replaces o1 in the
        // preferences.
        QTest::newRow("malformed answer") << 200 << 200 << "p1" << loaded;
        QTest::newRow("offline") << 0 << 200 << "o1" << loaded;
        QTest::newRow("server error") << 503 << 200 << "o1" << loaded;
        // Although a 4xx status, 429 passes with time, so o1 stays remembered.
        QTest::newRow("rate limited") << 429 << 200 << "o1" << loaded;
        // The error shown comes from the personal drive's 503, not from the dropped connection of
        // the remembered one.
        QTest::newRow("offline, personal drive fails too") << 0 << 503 << "o1" << int(FailureKind::Server);
        // The remembered id is dropped even though no drive takes its place, so nothing is
        // remembered afterwards.
        QTest::newRow("access lost, personal drive fails too") << 403 << 500 << "" << int(FailureKind::Server);
    }
    void rememberedDriveThatCannotBeRead()
    {
        QFETCH(int, rememberedStatus);
        QFETCH(int, personalStatus);
        QFETCH(QString, remembered);
        QFETCH(int, errorKind);
        remember(QStringLiteral("o1"));
        if (personalStatus == 200)
            servePersonal();
        else
            f->service.on(
                "GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::error(personalStatus, QStringLiteral("down")));
        // Status 0 drops the connection, 200 sends a drive without its id, and any other value is
        // sent as an error.
        FakeResponse rememberedAnswer = rememberedStatus == 0 ? FakeResponse::dropConnection()
            : rememberedStatus == 200 ? FakeResponse::raw(200, R"({"data":{"name":"x"}})", "application/json")
                                      : FakeResponse::error(rememberedStatus, QStringLiteral("no"));
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"), std::move(rememberedAnswer));

        runTask(f->cubit->bootstrap());

        if (errorKind < 0) {
            QCOMPARE(loadedId(), QStringLiteral("p1"));
        } else {
            const auto* error = f->cubit->as<ActiveDriveError>();
            QVERIFY(error);
            QCOMPARE(int(error->failure.kind()), errorKind);
        }
        // A missing preference is compared as an empty string, as in the table.
        QCOMPARE(f->remembered().value_or(QString()), remembered);
        // The personal drive is asked for once in every row, so its own failure is not retried.
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/me/drive")).size(), 1);
    }

    // The next launch without the service goes on in the drive left, as it was last read
    // (its cached tree and mirror follow it), and keeps it remembered; a drive the service
    // says is gone is forgotten, its copy with it.
    void launchWithoutTheServiceGoesOnInTheDriveLeft_data()
    {
        QTest::addColumn<int>("status"); // 0: connection dropped
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("offline") << 0 << "o1" << "o1";
        QTest::newRow("server error") << 503 << "o1" << "o1";
        QTest::newRow("not found") << 404 << "p1" << "p1";
    }
    void launchWithoutTheServiceGoesOnInTheDriveLeft()
    {
        QFETCH(int, status);
        QFETCH(QString, loaded);
        QFETCH(QString, remembered);
        servePersonal();
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        // A successful selection comes first, because it leaves both the remembered id and the
        // copy of the drive that a later start can fall back on.
        runTask(f->cubit->select(QStringLiteral("o1")));
        // Copied, since the next start replaces the state it is read from.
        const Drive left = f->cubit->as<ActiveDriveLoaded>()->drive;

        // Takes the place of the working answer given for o1 above.
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            status == 0 ? FakeResponse::dropConnection() : FakeResponse::error(status, QStringLiteral("no")));
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), loaded);
        // The whole drive is compared, not just its id: it has to come back as it was last read.
        if (loaded == u"o1")
            QCOMPARE(f->cubit->as<ActiveDriveLoaded>()->drive, left);
        QCOMPARE(f->remembered().value_or(QString()), remembered);

        // Signed out, nothing of the drive is kept for whoever comes next.
        f->cubit->reset();
        // With the personal drive out of reach as well, any copy that survived the reset would
        // appear as a loaded drive.
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::dropConnection());
        runTask(f->cubit->bootstrap());
        QVERIFY(f->cubit->is<ActiveDriveError>());
    }

    void selectRemembersOnlyReadableDrives()
    {
        // Starts from another id, so the first selection has to overwrite it.
        remember(QStringLiteral("p1"));
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            FakeResponse::data(driveJson(QStringLiteral("o1"), QStringLiteral("ORGANIZATION"))));
        f->service.on("GET", QStringLiteral("/api/v1/drives/bad"),
            FakeResponse::raw(200, R"({"data":{"name":"x"}})", "application/json"));
        f->service.on("GET", QStringLiteral("/api/v1/drives/no"), FakeResponse::error(403, QStringLiteral("no")));

        runTask(f->cubit->select(QStringLiteral("o1")));
        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));

        runTask(f->cubit->select(QStringLiteral("no")));
        QCOMPARE(f->cubit->as<ActiveDriveError>()->failure.kind(), FailureKind::Forbidden);
        // A refused selection shows its error, but the next start still goes to o1, the last drive
        // that could be read.
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));

        // A malformed answer becomes an UnknownFailure carrying the error's text.
        runTask(f->cubit->select(QStringLiteral("bad")));
        const auto* error = f->cubit->as<ActiveDriveError>();
        // Checked before use: as() gives null when the state is of another type.
        QVERIFY(error);
        QCOMPARE(error->failure.kind(), FailureKind::Unknown);
        // The body has a name but no id, and the message has to mention the field.
        QVERIFY(error->failure.message().contains(QStringLiteral("id")));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
    }

    void resetForgetsThenBootstrapLoadsPersonal()
    {
        remember(QStringLiteral("o1"));
        servePersonal();
        f->cubit->reset();
        // A reset ends in its own state and does not go back to the initial one.
        QVERIFY(f->cubit->is<ActiveDriveMissing>());
        QVERIFY(!f->remembered());
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("p1"));
        // The :id segment stands for any drive id, so this rules out a request for any drive by id
        // and not just for o1.
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:id")).size(), 0);
    }

    void personalDriveFailureIsPublished()
    {
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::error(500, QStringLiteral("boom")));
        runTask(f->cubit->loadPersonalDrive());
        QVERIFY(f->cubit->is<ActiveDriveError>());
        // A drive that failed to load leaves no id behind.
        QVERIFY(!f->remembered());
    }

    // Resuming the remembered drive aligns the token but keeps what the browser knew.
    void bootstrapFromRememberedDriveAlignsAndKeepsBrowserContext()
    {
        remember(QStringLiteral("o1"));
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        serveSwitch(QStringLiteral("org-token"));
        // Signed in without an organization while o1 belongs to org-1, so the token has to be
        // switched.
        f->signIn(std::nullopt);
        fillBrowserContext();

        runTask(f->cubit->bootstrap());

        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->service.requestsTo("POST", QStringLiteral("/api/v1/me/active-workspace")).size(), 1);
        // The token returned by the switch replaces the one from the sign-in.
        QCOMPARE(storedAccessToken(), std::optional<QString>(QStringLiteral("org-token")));
        // A start resumes the same drive, so the cached permissions and history still apply;
        // select() on the same routes would drop them.
        QVERIFY(browserContextKept());
    }

    // A selection, a personal-drive load and a reset each leave the old drive's
    // permissions and history behind, before the new state is published; the two loads
    // also align the token.
    void changingDriveDropsBrowserContext_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("switchMethod"); // empty: no switch request
        QTest::newRow("select organization drive") << "select"
                                                   << "POST";
        QTest::newRow("load personal drive") << "personal"
                                             << "DELETE";
        QTest::newRow("reset") << "reset"
                               << "";
    }
    void changingDriveDropsBrowserContext()
    {
        QFETCH(QString, action);
        QFETCH(QString, switchMethod);
        servePersonal();
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        serveSwitch(QStringLiteral("new-token"));
        // org-2 matches neither target, so both loads need a switch: to org-1 for o1, and out of
        // any organization for p1.
        f->signIn(QStringLiteral("org-2"));
        fillBrowserContext();
        // What the browser still held when the new drive (or none) was published.
        bool goneWhenPublished = false;
        // Serves as the connection's context. It is destroyed before the flag that the lambda
        // captures, so the slot cannot run once the flag is gone.
        QObject publication;
        connect(f->cubit.get(), &StateHolderBase::stateChanged, &publication, [this, &goneWhenPublished] {
            // The loading state is skipped, because the old context may still be there while the
            // answer is awaited.
            if (!f->cubit->is<ActiveDriveLoading>())
                goneWhenPublished = browserContextGone();
        });

        if (action == QLatin1String("select"))
            runTask(f->cubit->select(QStringLiteral("o1")));
        else if (action == QLatin1String("personal"))
            runTask(f->cubit->loadPersonalDrive());
        else
            f->cubit->reset();

        QVERIFY(browserContextGone());
        // Also fails when nothing but the loading state was published, since the flag starts out
        // false.
        QVERIFY(goneWhenPublished);
        // Only the reset row ends here: it loads no drive, so there is nothing to align the token
        // to.
        if (switchMethod.isEmpty()) {
            QVERIFY(f->cubit->is<ActiveDriveMissing>());
            QCOMPARE(f->switchRequests(), 0);
            return;
        }
        QVERIFY(f->cubit->is<ActiveDriveLoaded>());
        QCOMPARE(f->switchRequests(), 1);
        // The switch is the last request sent, so it follows the drive's own GET: the token is
        // aligned only once the drive has been read.
        QCOMPARE(QString::fromLatin1(f->service.lastRequest().method), switchMethod);
        QCOMPARE(storedAccessToken(), std::optional<QString>(QStringLiteral("new-token")));
    }

    void failedSelectionKeepsBrowserContext()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/no"), FakeResponse::error(403, QStringLiteral("no")));
        fillBrowserContext();
        runTask(f->cubit->select(QStringLiteral("no")));
        QVERIFY(f->cubit->is<ActiveDriveError>());
        // The old context is dropped only after a drive has been read, so a refusal leaves the
        // browser as it was.
        QVERIFY(browserContextKept());
        QCOMPARE(f->switchRequests(), 0);
    }

    void failedAlignmentDoesNotFailSelection()
    {
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        f->service.on(
            "POST", QStringLiteral("/api/v1/me/active-workspace"), FakeResponse::error(503, QStringLiteral("down")));
        f->signIn(std::nullopt);
        // Read after the sign-in, which is what stores the token.
        const std::optional<QString> before = storedAccessToken();
        // Must be set before the action. It also acts as a check, since the test fails if no such
        // warning is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Bascule de workspace non appliquee")));

        runTask(f->cubit->select(QStringLiteral("o1")));

        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
        // The selection stands with the old token; a failed switch neither clears nor replaces it.
        QCOMPARE(storedAccessToken(), before);
    }

    // The drive's answer arrives after the holder was closed or deleted: the browser keeps
    // its context, nothing is remembered, no workspace switch is sent and nothing published.
    void answerAfterTheHolderWentChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("select, closed") << "select" << false;
        QTest::newRow("personal drive, closed") << "personal" << false;
        QTest::newRow("select, deleted") << "select" << true;
    }
    void answerAfterTheHolderWentChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(bool, deleted);
        // Held before the first body byte, so the request is still under way when the holder goes.
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"),
            FakeResponse::data(driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL"))).holdAfter(0));
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            FakeResponse::data(orgDriveJson(QStringLiteral("o1"), QStringLiteral("org-1"))).holdAfter(0));
        serveSwitch(QStringLiteral("new-token"));
        // Another organization than the drive's, so a switch would be sent if the late answer were
        // processed.
        f->signIn(QStringLiteral("org-2"));
        fillBrowserContext();
        QSignalSpy published(f->cubit.get(), &StateHolderBase::stateChanged);
        // Started but not waited for: the task is kept so that it can be finished after the holder
        // has gone.
        QCoro::Task<> pending = action == QLatin1String("select") ? f->cubit->select(QStringLiteral("o1"))
                                                                   : f->cubit->loadPersonalDrive();
        // Closing earlier could stop the load before its request was sent, and the late answer
        // would not be tested.
        QVERIFY(waitUntil([this] { return f->service.heldCount() == 1; }));
        // The loading state may already have been published, so the final count is compared with
        // this one and not with zero.
        const int publishedBefore = int(published.size());
        // This resets the smart pointer and destroys the holder; it is not the cubit's own
        // reset(), which would clear the browser context and the remembered id.
        if (deleted)
            f->cubit.reset();
        else
            f->cubit->close();

        f->service.releaseHeld();
        // The load has to run to its end in both cases, even when the object that started it no
        // longer exists.
        runTask(std::move(pending));

        QVERIFY(browserContextKept());
        QVERIFY(!f->remembered());
        QCOMPARE(f->switchRequests(), 0);
        QCOMPARE(int(published.size()), publishedBefore);
        // A closed holder can still be read and stays in the loading state it had; a deleted one
        // cannot be asked.
        if (!deleted)
            QVERIFY(f->cubit->is<ActiveDriveLoading>());
    }
};

KORVANE_TEST(ActiveDriveCubitTest)
#include "active_drive_cubit_test.moc"
