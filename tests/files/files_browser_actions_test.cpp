#include "files_metatypes.h"
#include "browser_fixture.h"
#include "features/files/domain/deletion_event.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

QStringList namesOfItems(const QList<DriveItem>& items)
{
    QStringList names;
    for (const DriveItem& item : items)
        names.append(item.name);
    return names;
}

// Failure has no empty state, so it cannot be taken out of a QVariant by value.
Failure failureAt(const QSignalSpy& spy, int index)
{
    return *static_cast<const Failure*>(spy.at(index).at(0).constData());
}

DriveItem shownItem(BrowserFixture& f, const QString& name)
{
    for (const DriveItem& item : f.loaded()->items) {
        if (item.name == name)
            return item;
    }
    return {};
}

} // namespace

// The browser's actions on items, against the fake service's drive tree: the requests
// sent, the listing while they run and after, and the undo, deletion and error streams.
class FilesBrowserActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<BrowserFixture> f;
    std::unique_ptr<FakeDriveTree> tree;
    QString documents;
    QString archives;

    bool openRoot()
    {
        f->bloc->add(OpenRoot { "d1" });
        return f->waitForFolder(tree->rootId()) && waitUntil([&] { return !f->loaded()->items.isEmpty(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<Failure>();
        qRegisterMetaType<DeletionEvent>();
        qRegisterMetaType<UndoableAction>();
        qRegisterMetaType<QList<DriveItem>>();
    }

    void init()
    {
        f = std::make_unique<BrowserFixture>();
        QVERIFY(f->start());
        tree = std::make_unique<FakeDriveTree>(QStringLiteral("d1"));
        documents = tree->addFolder(tree->rootId(), QStringLiteral("Documents"));
        archives = tree->addFolder(tree->rootId(), QStringLiteral("Archives"));
        tree->addFile(tree->rootId(), QStringLiteral("budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 4800);
        tree->addFile(documents, QStringLiteral("Facture.pdf"), QStringLiteral("application/pdf"), 1200);
        tree->serve(f->service);
        tree->serveOperations(f->service);
    }

    void cleanup()
    {
        f.reset();
        tree.reset();
    }

    // The undo of a rename renames back, and is itself undoable; the same name offers
    // nothing to undo.
    void renameOffersUndoThatRenamesBack()
    {
        QVERIFY(openRoot());
        QSignalSpy undos(f->bloc.get(), &FilesBrowserBloc::undoableActions);
        f->bloc->add(RenameRequested { shownItem(*f, "budget.xlsx"), "budget 2026.xlsx" });
        QVERIFY(undos.wait());
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents", "budget 2026.xlsx" }));
        QVERIFY(!f->loaded()->actionPending);
        const UndoableAction undo = undos.takeFirst().at(0).value<UndoableAction>();
        QCOMPARE(undo.label, QStringLiteral("« budget.xlsx » renommé en « budget 2026.xlsx »"));

        f->bloc->add(undo.inverse);
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents", "budget.xlsx" }));
        QVERIFY(!undos.isEmpty() || undos.wait());
        QCOMPARE(undos.takeFirst().at(0).value<UndoableAction>().label,
            QStringLiteral("« budget 2026.xlsx » renommé en « budget.xlsx »"));

        // The same name offers nothing: the next undo is the next real rename's.
        f->bloc->add(RenameRequested { shownItem(*f, "budget.xlsx"), "budget.xlsx" });
        f->bloc->add(RenameRequested { shownItem(*f, "Archives"), "Archives 2025" });
        QVERIFY(undos.wait());
        QCOMPARE(undos.takeFirst().at(0).value<UndoableAction>().label,
            QStringLiteral("« Archives » renommé en « Archives 2025 »"));
    }

    void failedRenameReportsAndClearsThePendingFlag()
    {
        QVERIFY(openRoot());
        f->service.on("PATCH", "/api/v1/drives/d1/items/:id", FakeResponse::error(409, "Nom deja pris", "CONFLICT"));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        QSignalSpy undos(f->bloc.get(), &FilesBrowserBloc::undoableActions);
        f->bloc->add(RenameRequested { shownItem(*f, "budget.xlsx"), "Documents" });
        QVERIFY(errors.wait());
        QCOMPARE(failureAt(errors, 0).kind(), FailureKind::Conflict);
        QVERIFY(!f->loaded()->actionPending);
        QCOMPARE(undos.size(), 0);
    }

    // The item leaves the listing as soon as the service moved it; the undo moves it
    // back. A move into its own parent offers no undo.
    void moveLeavesTheListingAndUndoesBack()
    {
        QVERIFY(openRoot());
        QSignalSpy undos(f->bloc.get(), &FilesBrowserBloc::undoableActions);
        f->bloc->add(MoveRequested { shownItem(*f, "budget.xlsx"), archives });
        QVERIFY(undos.wait());
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents" }));
        const UndoableAction undo = undos.takeFirst().at(0).value<UndoableAction>();
        QCOMPARE(undo.label, QStringLiteral("« budget.xlsx » déplacé"));
        QCOMPARE(std::get<MoveRequested>(undo.inverse).targetParentId, tree->rootId());

        f->bloc->add(undo.inverse);
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents", "budget.xlsx" }));
        QVERIFY(!undos.isEmpty() || undos.wait());
        undos.clear();
        // Into its own parent: nothing to undo; the next undo is the next real move's.
        f->bloc->add(MoveRequested { shownItem(*f, "Documents"), tree->rootId() });
        f->bloc->add(MoveRequested { shownItem(*f, "Archives"), documents });
        QVERIFY(undos.wait());
        QCOMPARE(undos.takeFirst().at(0).value<UndoableAction>().label, QStringLiteral("« Archives » déplacé"));
    }

    void duplicateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << "budget.xlsx" << false << "budget.xlsx (copie)";
        QTest::newRow("two dots") << "archive.tar.gz" << false << "archive.tar.gz (copie)";
        QTest::newRow("no extension") << "README" << false << "README (copie)";
        QTest::newRow("leading dot") << ".env" << false << ".env (copie)";
        QTest::newRow("folder with a dot") << "v1.2" << true << "v1.2 (copie)";
    }

    void duplicateName()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, expected);
        DriveItem item;
        item.name = name;
        item.kind = folder ? ItemKind::Folder : ItemKind::File;
        QCOMPARE(FilesBrowserBloc::duplicateName(item), expected);
    }

    // The copy lands in the folder on screen, named after the item with the suffix
    // appended, even for an item of another folder.
    void duplicateLandsInTheOpenFolder()
    {
        QVERIFY(openRoot());
        DriveItem invoice;
        invoice.id = tree->children(documents).first().value("id").toString();
        invoice.driveId = "d1";
        invoice.name = "Facture.pdf";
        invoice.parentId = documents;
        f->bloc->add(DuplicateRequested { invoice });
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents", "budget.xlsx", "Facture.pdf (copie)" }));
        const RecordedRequest copy = f->service.requestsTo("POST", "/api/v1/drives/d1/items/:id/copy").first();
        QCOMPARE(
            copy.jsonObject(), (QJsonObject { { "parentId", tree->rootId() }, { "newName", "Facture.pdf (copie)" } }));
    }

    void failedDeleteRestoresTheItemInPlace()
    {
        QVERIFY(openRoot());
        const QStringList before = namesOfItems(f->loaded()->items);
        f->service.on("DELETE", "/api/v1/drives/d1/items/:id", FakeResponse::error(503, "Indisponible").withDelay(50));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        QSignalSpy deletions(f->bloc.get(), &FilesBrowserBloc::undoableDeletions);
        f->bloc->add(DeleteRequested { shownItem(*f, "Archives") });
        QVERIFY(!namesOfItems(f->loaded()->items).contains("Archives"));
        QVERIFY(errors.wait());
        QCOMPARE(namesOfItems(f->loaded()->items), before);
        QCOMPARE(deletions.size(), 0);
    }

    void deleteTrashesAndAnnounces()
    {
        QVERIFY(openRoot());
        QSignalSpy deletions(f->bloc.get(), &FilesBrowserBloc::undoableDeletions);
        QSignalSpy broadcast(&f->deletions, &DeletionBroadcaster::events);
        const DriveItem archive = shownItem(*f, "Archives");
        f->bloc->add(DeleteRequested { archive });
        QVERIFY(deletions.wait());
        QCOMPARE(deletions.first().at(0).value<QList<DriveItem>>(), QList<DriveItem> { archive });
        QVERIFY(!broadcast.isEmpty() || broadcast.wait());
        QCOMPARE(broadcast.first().at(0).value<DeletionEvent>().itemIds, QSet<QString> { archive.id });
        QVERIFY(!runTask(f->realLocal->cachedItem(archive.id)));
        QVERIFY(f->waitForFolder(tree->rootId(), { "Documents", "budget.xlsx" }));
    }

    // The browser closes while a deletion is on its way: what the service trashed still
    // leaves the cache and is announced to the other screens, but the closed browser
    // reports nothing, neither the undo nor the entry the service refused.
    void deletionFinishesAfterTheBrowserCloses_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one item") << false;
        QTest::newRow("selection with a refused entry") << true;
    }

    void deletionFinishesAfterTheBrowserCloses()
    {
        QFETCH(bool, batch);
        QVERIFY(openRoot());
        const DriveItem archive = shownItem(*f, "Archives");
        const DriveItem budget = shownItem(*f, "budget.xlsx");
        f->service.on("POST", "/api/v1/drives/d1/items:batchDelete",
            FakeResponse::data(QJsonObject { { "deleted", QJsonArray { archive.id } },
                { "failed",
                    QJsonArray { QJsonObject { { "id", budget.id }, { "errorCode", "LOCKED" },
                        { "message", "Verrouille" } } } } }));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        QSignalSpy undos(f->bloc.get(), &FilesBrowserBloc::undoableDeletions);
        QSignalSpy broadcast(&f->deletions, &DeletionBroadcaster::events);
        if (batch)
            f->bloc->add(DeleteManyRequested { { archive, budget } });
        else
            f->bloc->add(DeleteRequested { archive });
        f->bloc->close();

        QVERIFY(broadcast.wait());
        QCOMPARE(broadcast.first().at(0).value<DeletionEvent>().itemIds, QSet<QString> { archive.id });
        QVERIFY(!runTask(f->realLocal->cachedItem(archive.id)));
        QCOMPARE(undos.size(), 0);
        QCOMPARE(errors.size(), 0);
    }

    // 250 items go in chunks of 100, 100 and 50. The second chunk fails: the first
    // hundred stay trashed (one event, one undo list), the other 150 come back at the
    // end of the listing and the error is reported once; the third chunk is never sent.
    void batchDeleteChunkFailureRestoresWhatWasNotDeleted()
    {
        for (int i = 0; i < 250; ++i)
            tree->addFile(tree->rootId(), QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "text/plain", 1);
        QVERIFY(openRoot());
        QVERIFY(waitUntil([&] { return f->loaded()->items.size() == 253; }));
        QList<DriveItem> doomed;
        for (const DriveItem& item : f->loaded()->items) {
            if (item.name.startsWith(QLatin1Char('f')))
                doomed.append(item);
        }
        QCOMPARE(doomed.size(), 250);
        int calls = 0;
        f->service.on("POST", "/api/v1/drives/d1/items:batchDelete", [&](const RecordedRequest& r) {
            if (++calls == 2)
                return FakeResponse::error(500, "Panne");
            QJsonArray deleted;
            for (const QJsonValue& id : r.jsonObject().value("ids").toArray())
                deleted.append(id);
            return FakeResponse::data(QJsonObject { { "deleted", deleted } });
        });
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        QSignalSpy undos(f->bloc.get(), &FilesBrowserBloc::undoableDeletions);
        QSignalSpy broadcast(&f->deletions, &DeletionBroadcaster::events);

        f->bloc->add(DeleteManyRequested { doomed });
        QCOMPARE(f->loaded()->items.size(), 3);
        QVERIFY(errors.wait());

        const QList<RecordedRequest> sent = f->service.requestsTo("POST", "/api/v1/drives/d1/items:batchDelete");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).jsonObject().value("ids").toArray().size(), 100);
        QCOMPARE(sent.at(1).jsonObject().value("ids").toArray().first().toString(), doomed.at(100).id);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(failureAt(errors, 0).kind(), FailureKind::Server);
        QCOMPARE(undos.size(), 1);
        QCOMPARE(undos.first().at(0).value<QList<DriveItem>>(), doomed.mid(0, 100));
        QVERIFY(!broadcast.isEmpty() || broadcast.wait());
        QCOMPARE(broadcast.size(), 1);
        QCOMPARE(broadcast.first().at(0).value<DeletionEvent>().itemIds.size(), 100);
        const QList<DriveItem> shown = f->loaded()->items;
        QCOMPARE(shown.size(), 153);
        // Put back at the end, or already in the database's order when the listing's
        // watch spoke first: either way exactly the 150 that were not deleted.
        QSet<QString> shownIds;
        for (const DriveItem& item : shown)
            shownIds.insert(item.id);
        for (qsizetype i = 0; i < doomed.size(); ++i)
            QCOMPARE(shownIds.contains(doomed.at(i).id), i >= 100);
    }

    void batchDeleteFailedEntriesRestoreOnlyThose_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reported");
        QTest::newRow("message") << "Verrouille"
                                 << "Verrouille";
        QTest::newRow("code when no message") << ""
                                              << "LOCKED";
    }

    void batchDeleteFailedEntriesRestoreOnlyThose()
    {
        QFETCH(QString, message);
        QFETCH(QString, reported);
        QVERIFY(openRoot());
        const DriveItem budget = shownItem(*f, "budget.xlsx");
        const DriveItem archive = shownItem(*f, "Archives");
        // Also selected, and refused: an item inside a sub-folder, which never belonged to
        // this listing and must not join it.
        DriveItem nested;
        nested.id = tree->children(documents).first().value("id").toString();
        nested.driveId = "d1";
        nested.name = "Facture.pdf";
        nested.parentId = documents;
        f->service.on("POST", "/api/v1/drives/d1/items:batchDelete",
            FakeResponse::data(QJsonObject { { "deleted", QJsonArray { budget.id } },
                { "failed",
                    QJsonArray {
                        QJsonObject { { "id", archive.id }, { "errorCode", "LOCKED" }, { "message", message } },
                        QJsonObject { { "id", nested.id }, { "errorCode", "LOCKED" }, { "message", message } } } } }));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        f->bloc->add(DeleteManyRequested { { budget, archive, nested } });
        QVERIFY(errors.wait());
        const Failure failure = failureAt(errors, 0);
        QCOMPARE(failure.kind(), FailureKind::Validation);
        QCOMPARE(failure.message(), reported);
        QStringList names = namesOfItems(f->loaded()->items);
        names.sort();
        QCOMPARE(names, (QStringList { "Archives", "Documents" }));
    }

    // The selection holds a folder of the listing and an item inside it. The move
    // fails: what was hidden comes back, the nested item does not join this listing,
    // the error is reported and the folder is refreshed.
    void moveManyFailurePutsBackOnlyHiddenItems()
    {
        QVERIFY(openRoot());
        const QStringList before = namesOfItems(f->loaded()->items);
        const DriveItem docs = shownItem(*f, "Documents");
        DriveItem nested;
        nested.id = tree->children(documents).first().value("id").toString();
        nested.driveId = "d1";
        nested.name = "Facture.pdf";
        nested.parentId = documents;
        f->service.on("POST", "/api/v1/drives/d1/items:batchMove", FakeResponse::error(500, "Panne").withDelay(50));
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        const int listings = f->service.requestsTo("GET", tree->childrenPath(tree->rootId())).size();

        f->bloc->add(MoveManyRequested { { docs, nested }, archives });
        QVERIFY(!namesOfItems(f->loaded()->items).contains("Documents"));
        QVERIFY(errors.wait());
        QStringList names = namesOfItems(f->loaded()->items);
        QCOMPARE(names.size(), before.size());
        QVERIFY(!names.contains("Facture.pdf"));
        QVERIFY(waitUntil(
            [&] { return f->service.requestsTo("GET", tree->childrenPath(tree->rootId())).size() > listings; }));
    }

    // A batch move with one refused entry: the moved item stays gone (also after the
    // refresh), the refused one comes back and its message is reported.
    void moveManyPartialFailure()
    {
        QVERIFY(openRoot());
        const DriveItem budget = shownItem(*f, "budget.xlsx");
        DriveItem ghost = budget;
        ghost.id = "missing";
        ghost.name = "Fantome";
        ghost.parentId = tree->rootId();
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        f->bloc->add(MoveManyRequested { { budget, ghost }, archives });
        QVERIFY(errors.wait());
        QCOMPARE(failureAt(errors, 0).message(), QStringLiteral("Introuvable"));
        QVERIFY(f->waitForFolder(tree->rootId(), { "Archives", "Documents" }));
    }

    void copyManyReportsTheFirstRefusal()
    {
        QVERIFY(openRoot());
        DriveItem ghost = shownItem(*f, "budget.xlsx");
        ghost.id = "missing";
        QSignalSpy errors(f->bloc.get(), &FilesBrowserBloc::actionErrors);
        f->bloc->add(CopyManyRequested { { shownItem(*f, "budget.xlsx"), ghost }, archives });
        QVERIFY(errors.wait());
        QCOMPARE(failureAt(errors, 0).kind(), FailureKind::Validation);
        QVERIFY(!f->loaded()->actionPending);
        QCOMPARE(tree->children(archives).size(), 1);
    }
};

KORVANE_TEST(FilesBrowserActionsTest)
#include "files_browser_actions_test.moc"
