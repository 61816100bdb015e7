#include "files_metatypes.h"
#include "browser_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QJsonArray>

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
        // The service no longer lists the folder it once had: its row goes.
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents" }));

        QVERIFY(std::holds_alternative<FilesBrowserLoading>(states.first()));
        const auto* first = std::get_if<FilesBrowserLoaded>(&states.at(1));
        QVERIFY(first);
        QCOMPARE(namesOf(first->items), QStringList { "Ancien dossier" });
        QCOMPARE(crumbNames(*f->loaded()), QStringList { "Mon drive" });
        QCOMPARE(f->history.state().entries, (QList<std::optional<QString>> { std::nullopt }));
        QVERIFY(!f->loaded()->actionPending);
    }

    // A child the service sends in a form the client cannot read costs the user that
    // child only: the others show, and the cached row that may be that child stays.
    void anUnreadableChildLeavesTheOthersShown()
    {
        runTask(f->realLocal->upsertItem(folderItem("d1", tree->rootId(), "Mon drive", std::nullopt)));
        runTask(f->realLocal->upsertItem(folderItem("d1", "old", "Ancien dossier", tree->rootId())));
        const auto child = [&](const QString& id, const QString& name, const QString& type) {
            return QJsonObject { { "id", id }, { "driveId", "d1" }, { "name", name }, { "type", type },
                { "parentId", tree->rootId() } };
        };
        const QJsonArray children { child("budget", "Budget.xlsx", "FILE"),
            QJsonObject { { "id", "old" }, { "name", 12 }, { "parentId", tree->rootId() } },
            child("docs", "Documents", "FOLDER") };
        f->service.on("GET", tree->childrenPath(tree->rootId()), FakeResponse::page(children, 1, 200, 3));

        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Ancien dossier", "Budget.xlsx", "Documents" }));
        QVERIFY(!f->bloc->as<FilesBrowserError>());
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

    void listingFollowsChangesMadeElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("deleted, refreshed") << "delete" << false;
        QTest::newRow("deleted, reopened") << "delete" << true;
        QTest::newRow("moved away") << "move" << false;
        QTest::newRow("renamed") << "rename" << false;
        QTest::newRow("restored under a new id") << "recreate" << false;
        QTest::newRow("restored under a new id, reopened") << "recreate" << true;
    }

    // Another device changed the folder: once refreshed or opened again, the listing is
    // the service's, without rows of items it no longer lists.
    void listingFollowsChangesMadeElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(bool, reopen);
        const QString report = tree->addFile(tree->rootId(), "Rapport.txt", "text/plain", 10);
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents", "Rapport.txt" }));

        if (change == "delete") {
            tree->remove(report);
        } else if (change == "move") {
            tree->patch(report, { { "parentId", documents } });
        } else if (change == "rename") {
            tree->patch(report, { { "name", "Rapport final.txt" } });
        } else {
            tree->remove(report);
            tree->addFile(tree->rootId(), "Rapport.txt", "text/plain", 12);
        }
        if (reopen) {
            f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
            QVERIFY(f->waitForFolder(documents));
            f->bloc->add(NavigateUp {});
        } else {
            f->bloc->add(RefreshCurrent {});
        }
        QStringList listed;
        for (const QJsonObject& child : tree->children(tree->rootId()))
            listed.append(child.value("id").toString());
        listed.sort();
        QStringList shown;
        const bool same = waitUntil([&] {
            shown.clear();
            if (f->loaded() && f->loaded()->current.id == tree->rootId()) {
                for (const DriveItem& item : f->loaded()->items)
                    shown.append(item.id);
            }
            shown.sort();
            return shown == listed;
        });
        QVERIFY2(same, qPrintable(shown.join(' ') + " / " + listed.join(' ')));
        if (change == "move") {
            // The item shows again where it went once that folder is listed.
            f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
            QVERIFY(f->waitForFolder(documents, { "Contrats", "Facture.pdf", "Rapport.txt" }));
        }
    }

    // A folder opened that the service no longer has (a search hit deleted meanwhile,
    // or the open folder deleted elsewhere and refreshed): the browser steps up out of
    // it and says so, instead of showing it empty.
    void folderGoneFromTheServiceIsLeft_data()
    {
        QTest::addColumn<bool>("fromAHit");
        QTest::newRow("a hit deleted meanwhile") << true;
        QTest::newRow("the open folder deleted elsewhere") << false;
    }
    void folderGoneFromTheServiceIsLeft()
    {
        QFETCH(bool, fromAHit);
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Budget.xlsx", "Documents" }));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        if (fromAHit) {
            f->bloc->add(OpenFolder { folderItem("d1", "gone", "Disparu", tree->rootId()) });
        } else {
            f->bloc->add(OpenFolder { *cachedItem(*f, documents) });
            QVERIFY(f->waitForFolder(documents, { "Contrats", "Facture.pdf" }));
            tree->remove(documents);
            f->bloc->add(RefreshCurrent {});
        }
        QVERIFY(waitUntil([&] { return errors.count() == 1; }));
        QCOMPARE(static_cast<const Failure*>(errors.first().first().constData())->kind(), FailureKind::NotFound);
        const QStringList left = fromAHit ? QStringList { "Budget.xlsx", "Documents" } : QStringList { "Budget.xlsx" };
        QVERIFY(f->waitForFolder(tree->rootId(), left));
        QCOMPARE(crumbNames(*f->loaded()), QStringList { "Mon drive" });
    }

    // A row the client still has work riding on stays, whatever the listing says: an edit
    // not yet sent, a pin, an upload waiting to go into the folder.
    void rowsWithLocalWorkStay()
    {
        const QString edited = tree->addFile(tree->rootId(), "Modifie.txt", "text/plain", 10);
        const QString pinned = tree->addFile(tree->rootId(), "Epingle.txt", "text/plain", 10);
        const QString target = tree->addFolder(tree->rootId(), "Envois");
        const QString plain = tree->addFile(tree->rootId(), "Ordinaire.txt", "text/plain", 10);
        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        const QDateTime now = f->clock.nowUtc();
        runTask(f->realLocal->markDirty(*cachedItem(*f, edited), "update_content", { { "localPath", "/tmp/x" } }));
        runTask(f->database->run<void>([&](DbConnection& db) {
            db.insert<PinnedItemsTable>(
                PinnedItemsCompanion::insert({ .itemId = pinned, .driveId = "d1", .pinnedAt = now }));
            db.insert<UploadQueueTable>(UploadQueueCompanion::insert({ .id = "u1",
                .driveId = "d1",
                .parentId = target,
                .fileName = "photo.jpg",
                .localPath = "/tmp/photo.jpg",
                .createdAt = now }));
        }));
        for (const QString& id : { edited, pinned, target, plain })
            tree->remove(id);

        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        QStringList names;
        for (const DriveItem& item : runTask(f->realLocal->readFolder("d1", tree->rootId())))
            names.append(item.name);
        names.sort();
        QCOMPARE(names, (QStringList { "Budget.xlsx", "Documents", "Envois", "Epingle.txt", "Modifie.txt" }));
    }

    // A file with a copy on this device follows its item where another device moved
    // it, so an edit of that copy still finds it; it goes once the service says the
    // item is gone.
    void rowsWithALocalCopyAskTheService()
    {
        const QString moved = tree->addFile(tree->rootId(), "Deplace.txt", "text/plain", 10);
        const QString gone = tree->addFile(tree->rootId(), "Supprime.txt", "text/plain", 10);
        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        const QDateTime now = f->clock.nowUtc();
        runTask(f->database->run<void>([&](DbConnection& db) {
            for (const QString& id : { moved, gone })
                db.insert<CachedFilesTable>(
                    CachedFilesCompanion::insert({ .itemId = id, .path = "/cache/" + id, .lastAccessAt = now }));
        }));
        tree->patch(moved, { { "parentId", documents } });
        tree->remove(gone);

        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        QCOMPARE(cachedItem(*f, moved)->parentId, std::optional<QString>(documents));
        QVERIFY(!cachedItem(*f, gone));
        QCOMPARE(f->service.requestsTo("GET", tree->itemPath(moved)).size(), 1);
        QCOMPARE(f->service.requestsTo("GET", tree->itemPath(gone)).size(), 1);
    }

    // A folder longer than a page: stale rows go from every page, and a listing whose
    // pages shifted under it (an item deleted between two pages) drops nothing, since a
    // page may have skipped an item that is still there.
    void pagedFolders()
    {
        const QString big = tree->addFolder(tree->rootId(), "Archives");
        QStringList ids;
        for (int i = 0; i < 450; ++i)
            ids.append(tree->addFile(big, QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "text/plain", 1));
        runTask(f->realLocal->hydrateFolder("d1", big));
        QCOMPARE(runTask(f->realLocal->readFolder("d1", big)).size(), 450);

        // Gone from pages one, two and three.
        for (const int i : { 5, 250, 449 })
            tree->remove(ids.at(i));
        runTask(f->realLocal->hydrateFolder("d1", big));
        QCOMPARE(runTask(f->realLocal->readFolder("d1", big)).size(), 447);
        QVERIFY(!cachedItem(*f, ids.at(250)));

        // Page one is read, then its first item is deleted: page two starts one item
        // later and never shows f201.
        const QString shifted = tree->childrenPath(big);
        FakeDriveTree* served = tree.get();
        const QString firstId = ids.at(0);
        f->service.on("GET", shifted, [served, big, firstId](const RecordedRequest& r) {
            if (r.queryItem("page") == "2")
                served->remove(firstId);
            const int page = r.queryItem("page").toInt();
            const int size = r.queryItem("size").toInt();
            const QList<QJsonObject> all = served->children(big);
            QJsonArray slice;
            for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && i < qsizetype(page) * size; ++i)
                slice.append(all.at(i));
            return FakeResponse::page(slice, page, size, all.size());
        });
        runTask(f->realLocal->hydrateFolder("d1", big));
        QVERIFY(cachedItem(*f, ids.at(201)));
        QCOMPARE(runTask(f->realLocal->readFolder("d1", big)).size(), 447);
        // A stable listing then settles it.
        runTask(f->realLocal->hydrateFolder("d1", big));
        QCOMPARE(runTask(f->realLocal->readFolder("d1", big)).size(), 446);
        QVERIFY(!cachedItem(*f, firstId));
    }

    // Two refreshes of one folder at once: the older listing, answered last, never
    // drops what the newer one found.
    void olderRefreshAnsweredLastDropsNothing()
    {
        const QString report = tree->addFile(tree->rootId(), "Rapport.txt", "text/plain", 10);
        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        const QJsonObject kept = tree->item(report);
        tree->remove(report);
        // The first listing is made now, without the file, and answered late.
        const QString children = tree->childrenPath(tree->rootId());
        QJsonArray without;
        for (const QJsonObject& child : tree->children(tree->rootId()))
            without.append(child);
        f->service.on("GET", children, FakeResponse::page(without, 1, 200, without.size()).withDelay(300));
        QCoro::Task<> older = f->realLocal->hydrateFolder("d1", tree->rootId());
        QVERIFY(waitUntil([&] { return f->service.requestsTo("GET", children).size() == 2; }));
        // The file is back (a restore) and a newer refresh lists it at once.
        tree->putBack(kept);
        tree->serve(f->service);
        runTask(f->realLocal->hydrateFolder("d1", tree->rootId()));
        QVERIFY(cachedItem(*f, report));
        runTask(std::move(older));
        QVERIFY(cachedItem(*f, report));
        QCOMPARE(runTask(f->realLocal->readFolder("d1", tree->rootId())).size(), 3);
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

    // The listing follows the local database: one that cannot be opened is a failure the
    // screen shows (with its retry), never a drive that looks empty.
    void aLocalDatabaseThatCannotBeOpenedIsAFailure()
    {
        QVERIFY(QDir(f->folder.path()).mkdir(QStringLiteral("korvane_files.sqlite")));
        f->bloc->add(OpenRoot { "d1" });
        QVERIFY(waitUntil([&] { return !f->bloc->is<FilesBrowserLoading>() && !f->bloc->is<FilesBrowserInitial>(); }));
        QVERIFY(f->bloc->is<FilesBrowserError>());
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
