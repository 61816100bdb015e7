#include "files_metatypes.h"
#include "browser_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

QStringList namesOf(const QList<DriveItem>& items)
{
    QStringList names;
    for (const DriveItem& item : items)
        names.append(item.name);
    return names;
}

std::optional<DriveItem> cachedItem(BrowserFixture& f, const QString& id)
{
    return runTask(f.realLocal->cachedItem(id));
}

} // namespace

class FilesBrowserBlocTest : public QObject {
    Q_OBJECT
    std::unique_ptr<BrowserFixture> f;
    std::unique_ptr<FakeDriveTree> tree;
    QString documents;
    QString contracts;

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Failure>(); }

    void init()
    {
        f = std::make_unique<BrowserFixture>();
        QVERIFY(f->start());
        tree = std::make_unique<FakeDriveTree>(QStringLiteral("d1"));
        documents = tree->addFolder(tree->rootId(), QStringLiteral("Documents"));
        contracts = tree->addFolder(documents, QStringLiteral("Contrats"));
        tree->addFile(documents, QStringLiteral("Facture.pdf"), QStringLiteral("application/pdf"), 1200);
        tree->addFile(tree->rootId(), QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 4800);
        tree->serve(f->service);
    }

    void cleanup()
    {
        f.reset();
        tree.reset();
    }

    // The cached rows show first; the service's listing then reaches the screen through
    // the local database.
    void openRootShowsTheCacheThenTheService()
    {
        runTask(f->realLocal->upsertItem(folderItem("d1", tree->rootId(), "Mon drive", std::nullopt)));
        runTask(f->realLocal->upsertItem(folderItem("d1", "old", "Ancien dossier", tree->rootId())));
        QList<FilesBrowserState> states;
        connect(f->bloc.get(), &StateHolderBase::stateChanged, this, [&] { states.append(f->bloc->state()); });

        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Ancien dossier", "Budget.xlsx", "Documents" }));

        QVERIFY(std::holds_alternative<FilesBrowserLoading>(states.first()));
        const auto* first = std::get_if<FilesBrowserLoaded>(&states.at(1));
        QVERIFY(first);
        QCOMPARE(namesOf(first->items), QStringList { "Ancien dossier" });
        QCOMPARE(crumbNames(*f->loaded()), QStringList { "Mon drive" });
        QCOMPARE(f->history.state().entries, (QList<std::optional<QString>> { std::nullopt }));
        QVERIFY(!f->loaded()->actionPending);
    }

    void navigatesFoldersCrumbsAndHistory()
    {
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents" }));
        const DriveItem docs = *cachedItem(*f, documents);
        f->bloc->add(OpenFolder { docs });
        QVERIFY(f->waitForFolder(documents, { "Contrats", "Facture.pdf" }));
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents" }));
        f->bloc->add(OpenFolder { *cachedItem(*f, contracts) });
        QVERIFY(f->waitForFolder(contracts));
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents", "Contrats" }));

        // Out of range: nothing happens.
        f->bloc->add(NavigateToBreadcrumb { 3 });
        f->bloc->add(NavigateUp {});
        QVERIFY(f->waitForFolder(documents));
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents" }));
        QCOMPARE(f->history.state().entries,
            (QList<std::optional<QString>> { std::nullopt, documents, contracts, documents }));

        f->bloc->add(NavBackRequested {});
        QVERIFY(f->waitForFolder(contracts));
        // Contrats is no longer on the current path: its path is rebuilt from its
        // parents, so it is not mistaken for the root.
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents", "Contrats" }));
        QCOMPARE(f->history.state().index, 2);
        f->bloc->add(NavBackRequested {});
        QVERIFY(f->waitForFolder(documents));
        f->bloc->add(NavBackRequested {});
        QVERIFY(f->waitForFolder(tree->rootId()));
        f->bloc->add(NavForwardRequested {});
        QVERIFY(f->waitForFolder(documents));
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents" }));
        // History moves never add entries.
        QCOMPARE(f->history.state().entries.size(), 4);

        f->bloc->add(NavigateToBreadcrumb { 0 });
        QVERIFY(f->waitForFolder(tree->rootId()));
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId()));
        f->bloc->add(NavigateUp {}); // at the root: nothing
        QVERIFY(f->waitForFolder(tree->rootId()));
        QCOMPARE(crumbNames(*f->loaded()), QStringList { "Mon drive" });
    }

    void refreshFollowsTheServiceAndKeepsTheCacheOnFailure()
    {
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents" }));
        tree->addFile(tree->rootId(), QStringLiteral("Nouveau.txt"), QStringLiteral("text/plain"), 10);
        f->bloc->add(RefreshCurrent {});
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents", "Nouveau.txt" }));

        f->service.on("GET", tree->childrenPath(tree->rootId()), FakeResponse::error(503, "indisponible"));
        const int before = f->service.requestsTo("GET", tree->childrenPath(tree->rootId())).size();
        f->bloc->add(RefreshCurrent {});
        QVERIFY(waitUntil(
            [&] { return f->service.requestsTo("GET", tree->childrenPath(tree->rootId())).size() > before; }));
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents", "Nouveau.txt" }));
    }

    void rootFailureWithAnEmptyCache_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << FakeResponse::dropConnection() << int(FailureKind::Network)
                                 << FilesBrowserError::kOfflineMessage;
        QTest::newRow("signed out") << FakeResponse::error(401, "Session expiree", "UNAUTHORIZED")
                                    << int(FailureKind::Auth) << QStringLiteral("Session expiree");
        QTest::newRow("forbidden") << FakeResponse::error(403, "Acces refuse", "FORBIDDEN")
                                   << int(FailureKind::Forbidden) << QStringLiteral("Acces refuse");
        QTest::newRow("server error") << FakeResponse::error(500, "Panne") << int(FailureKind::Server)
                                      << QStringLiteral("Panne");
    }

    // Only an unreachable service earns the offline text; any other answer is shown as
    // what it is.
    void rootFailureWithAnEmptyCache()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        QFETCH(QString, message);
        f->service.on("GET", tree->rootPath(), answer);
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(waitUntil([&] { return f->bloc->is<FilesBrowserError>(); }));
        const Failure& failure = f->bloc->as<FilesBrowserError>()->failure;
        QCOMPARE(int(failure.kind()), kind);
        QCOMPARE(failure.message(), message);
        QVERIFY(f->history.state().entries.isEmpty());
    }

    void offlineWithACachedRoot()
    {
        runTask(f->realLocal->upsertItem(folderItem("d1", tree->rootId(), QString(), std::nullopt)));
        runTask(f->realLocal->upsertItem(folderItem("d1", "kept", "Hors ligne", tree->rootId())));
        f->service.on("GET", tree->rootPath(), FakeResponse::dropConnection());
        f->service.on("GET", tree->childrenPath(tree->rootId()), FakeResponse::dropConnection());
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Hors ligne" }));
        QCOMPARE(crumbNames(*f->loaded()), QStringList { "Root" });
    }

    // A folder opened after another wins, however late the first one finishes.
    void laterFolderWinsOverASlowerEarlierOne()
    {
        const QString other = tree->addFolder(tree->rootId(), QStringLiteral("Autre"));
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Autre", "Budget.xlsx", "Documents" }));
        f->local->holdReads(documents);
        f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
        f->bloc->add(OpenFolder { *cachedItem(*f, other) });
        QVERIFY(f->waitForFolder(other));
        f->local->gate().open();
        QVERIFY(waitUntil([&] { return f->local->finishedReads(documents) == 1; }));
        QCOMPARE(f->loaded()->current.id, other);
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Autre" }));
        QCOMPARE(f->history.state().entries, (QList<std::optional<QString>> { std::nullopt, other }));
    }

    // A root still loading when the user switches drives never lands on the new drive,
    // and a folder waiting for that root is dropped with it.
    void rootOfAnEarlierDriveNeverLands()
    {
        FakeDriveTree second(QStringLiteral("d2"), QStringLiteral("Drive equipe"));
        second.addFile(second.rootId(), QStringLiteral("Equipe.txt"), QStringLiteral("text/plain"), 5);
        second.serve(f->service);
        f->service.on("GET", tree->rootPath(), FakeResponse::data(tree->item(tree->rootId())).withDelay(300));
        runTask(f->realLocal->upsertItem(folderItem("d1", documents, "Documents", tree->rootId())));
        QList<QString> shownDrives;
        connect(f->bloc.get(), &StateHolderBase::stateChanged, this, [&] {
            if (const FilesBrowserLoaded* state = f->loaded())
                shownDrives.append(state->driveId + "/" + state->current.id);
        });

        f->bloc->add(OpenRoot { "d1" });
        f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
        f->bloc->add(OpenRoot { "d2" });
        QVERIFY(f->waitForFolder(second.rootId(), { "Equipe.txt" }));
        // The first drive's root arrives late and is stored; its handler then gives up.
        QVERIFY(waitUntil([&] { return f->local->finishedUpserts(tree->rootId()) == 1; }));
        // A read queued by that handler would come back before this one.
        runTask(f->realLocal->readFolder("d1", tree->rootId()));
        QCOMPARE(f->local->finishedReads(tree->rootId()), 0);
        QCOMPARE(f->loaded()->driveId, QStringLiteral("d2"));
        QCOMPARE(f->bloc->requestedDriveId(), QStringLiteral("d2"));
        for (const QString& shown : shownDrives)
            QVERIFY2(shown.startsWith("d2/"), qPrintable(shown));
    }

    // Another feature opens a folder right after asking for the root: the folder waits
    // for the root instead of being dropped.
    void folderOpenedWhileTheRootLoadsIsQueued()
    {
        f->service.on("GET", tree->rootPath(), FakeResponse::data(tree->item(tree->rootId())).withDelay(200));
        runTask(f->realLocal->upsertItem(folderItem("d1", documents, "Documents", tree->rootId())));
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->bloc->is<FilesBrowserLoading>());
        f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
        QVERIFY(f->waitForFolder(documents, { "Contrats", "Facture.pdf" }));
        QCOMPARE(crumbNames(*f->loaded()), (QStringList { "Mon drive", "Documents" }));
        QCOMPARE(f->history.state().entries, (QList<std::optional<QString>> { std::nullopt, documents }));
    }

    // The notification streams replay nothing, and a closed holder publishes nothing
    // and sends nothing.
    void closeStopsEverything()
    {
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents" }));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        QSignalSpy changes(f->bloc.get(), &StateHolderBase::stateChanged);
        f->bloc->close();
        f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
        f->bloc->add(CreateFolderRequested { QStringLiteral("Encore") });
        runTask(f->realLocal->upsertItem(folderItem("d1", "late", "Tardif", tree->rootId())));
        // A round trip through the database after the write: a watch still alive would
        // have delivered by now.
        runTask(f->realLocal->readFolder("d1", tree->rootId()));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(errors.count(), 0);
        QVERIFY(f->service.requestsTo("POST", "/api/v1/drives/d1/items/:i/children").isEmpty());
    }
};

KORVANE_TEST(FilesBrowserBlocTest)
#include "files_browser_bloc_test.moc"
