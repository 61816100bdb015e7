/*
 * Drives the browser page as a user would, with drag and drop events, the file picker and Ctrl+U,
 * and checks the rows that reach the upload store. Two fixtures work together: one holds the page
 * and its fake drive, the other the upload queue and the files on disk. The queue is handed to the
 * page's fixture before the page is shown, and the page is destroyed before the queue. Much of the
 * work is asynchronous, so the tests poll for an expected state, and fall back on a fixed wait
 * where nothing should happen.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/desktop/drop_zone.h"
#include "features/files/presentation/files_grid_view.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/files/presentation/files_browser_uploads.h"
#include "page_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "upload/upload_fixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Files dropped on the browser page reach the real upload queue.
class BrowserUploadsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;
    std::unique_ptr<UploadFixture> u;

    // Toasts belong to a window, so they are looked up through the window of the page; just those
    // still active are returned.
    QStringList toasts() const
    {
        QStringList texts;
        for (ToastView* toast : KorvaToast::of(f->page->window())->active())
            texts.append(toast->spec().message);
        return texts;
    }

    // Gives the point in global coordinates, as drop expects. A name that is not listed gives a
    // null point, which the caller has to check before dropping there.
    QPoint rowCentre(const QString& name) const
    {
        QListView* rows = f->rows();
        for (int row = 0; row < rows->model()->rowCount(); ++row) {
            const QModelIndex index = rows->model()->index(row, 0);
            if (index.data().toString() == name)
                return rows->viewport()->mapToGlobal(rows->visualRect(index).center());
        }
        return {};
    }

    // Sends the events straight to the drop zone, without a real drag. The position, turned into
    // the zone's own coordinates, is what tells a row, a card and empty space apart. A failed
    // QVERIFY in here returns from this helper and not from the calling test.
    void drop(const QList<QUrl>& urls, const QPoint& globalPosition)
    {
        auto* zone = f->page->findChild<DropZone*>(QStringLiteral("browserDropZone"));
        QVERIFY(zone);
        QMimeData data;
        data.setUrls(urls);
        const QPointF at = zone->mapFromGlobal(QPointF(globalPosition));
        // The enter comes before the drop, as in a real drag. sendEvent delivers at once, so the
        // mime data can live on the stack.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &event);
    }

    // Reads the store afresh at each call, which lets waitUntil poll it while the queue is still
    // adding tasks.
    std::vector<UploadTaskRow> queued() { return runTask(u->store->loadAll()); }

    // Looks among the direct children of the root and no deeper; an unknown name gives an empty
    // id.
    QString idOf(const QString& name) const
    {
        for (const QJsonObject& child : f->tree->children(f->tree->rootId())) {
            if (child.value(QStringLiteral("name")).toString() == name)
                return child.value(QStringLiteral("id")).toString();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
        u = std::make_unique<UploadFixture>();
        QVERIFY(u->start());
        // Set before showPage, so that the page finds the queue when it is built.
        f->uploads = &u->startQueue();
        // Folder creation, which the sample tree does not serve.
        FakeDriveTree* tree = f->tree.get();
        f->files->service.on(
            "POST", QStringLiteral("/api/v1/drives/d1/items/:id/children"), [tree](const RecordedRequest& r) {
                // The parent id comes from the path and the name from the JSON body. The folder is
                // really added to the tree, so the id sent back is one that later requests can
                // use.
                const QString id = tree->addFolder(
                    r.params.value(QStringLiteral("id")), r.jsonObject().value(QStringLiteral("name")).toString());
                return FakeResponse::data(tree->item(id), 201);
            });
        f->showPage();
        f->selectDrive();
        // Until the listing has arrived there are no rows or cards to aim at, and a lookup by name
        // would find nothing.
        QVERIFY(waitUntil([&] { return f->shownNames().contains(QStringLiteral("Documents")); }));
    }
    void cleanup()
    {
        // The page fixture goes first because it points at the queue held by the upload fixture;
        // the other order would leave that pointer dangling while the page is torn down.
        f.reset();
        u.reset();
    }

    // Ctrl+U's picker opens in the home folder, then where the last files were picked,
    // never in the process's working folder.
    void pickerStartsAtHomeThenAtTheLastFolder()
    {
        auto* uploads = f->page->findChild<FilesBrowserUploads*>(QStringLiteral("browserUploads"));
        QVERIFY(uploads);
        // Opens the picker and waits for a visible one. Hidden dialogs are passed over, as the
        // first picker may still be a child of the window when the second opens. If none shows up
        // in time the result is null, which the caller checks.
        const auto openPicker = [&]() -> QFileDialog* {
            uploads->uploadFiles();
            QFileDialog* dialog = nullptr;
            waitUntil([&] {
                for (QFileDialog* shown : f->page->window()->findChildren<QFileDialog*>()) {
                    if (shown->isVisible())
                        dialog = shown;
                }
                return dialog != nullptr;
            });
            return dialog;
        };
        QFileDialog* first = openPicker();
        QVERIFY(first);
        QCOMPARE(first->directory().absolutePath(), QDir::homePath());
        // The file is written in a subfolder of the fixture's directory, so the folder expected
        // the second time is not the home folder of the first.
        const QString picked = u->writeFile(QStringLiteral("choisis/Lettre.txt"), "bonjour");
        first->selectFile(picked);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(first)->accept();
        // The first picker must be hidden before the next is opened, or openPicker could return
        // the old one.
        QVERIFY(waitUntil([&] { return !first->isVisible(); }));

        QFileDialog* second = openPicker();
        QVERIFY(second);
        QCOMPARE(second->directory().absolutePath(), QFileInfo(picked).absolutePath());
        second->reject();
    }

    // The grid counterpart of rowCentre: it finds the item by name and its card by id, and also
    // gives a null point when there is no match.
    QPoint cardCentre(const QString& name) const
    {
        auto* grid = f->page->findChild<FilesGridView*>();
        for (const DriveItem& item : grid->displayedItems()) {
            if (item.name == name)
                return grid->viewport()->mapToGlobal(grid->cardRect(item.id).center());
        }
        return {};
    }

    // Onto a folder row or card: into that folder, no question (its content is not known
    // here). Onto a file: into the open folder, as onto empty space. In whichever view is
    // on screen, the other one being hidden.
    void dropOnAnItem_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("target");
        // The folder that should receive the files; empty stands for the open folder, which is
        // what a drop on a file gives.
        QTest::addColumn<QString>("folder");
        QTest::newRow("list folder row") << false << QStringLiteral("Documents") << QStringLiteral("Documents");
        QTest::newRow("grid folder card") << true << QStringLiteral("Documents") << QStringLiteral("Documents");
        QTest::newRow("grid shared folder card")
            << true << QStringLiteral("Photos de vacances") << QStringLiteral("Photos de vacances");
        QTest::newRow("list file row") << false << QStringLiteral("Contrat cadre signé.pdf") << QString();
        QTest::newRow("grid file card") << true << QStringLiteral("Contrat cadre signé.pdf") << QString();
    }
    void dropOnAnItem()
    {
        QFETCH(bool, grid);
        QFETCH(QString, target);
        QFETCH(QString, folder);
        // The page starts as a list. The grid has to be on screen before its cards are measured
        // and used as drop targets.
        if (grid) {
            f->viewMode.toggle();
            QVERIFY(waitUntil([&] { return f->page->findChild<FilesGridView*>()->isVisible(); }));
        }
        QList<QUrl> urls;
        for (const QString& name :
            { QStringLiteral("Lettre de mission.docx"), QStringLiteral("b.txt"), QStringLiteral("c.txt") })
            urls.append(QUrl::fromLocalFile(u->writeFile(name, "abc")));
        const QPoint at = grid ? cardCentre(target) : rowCentre(target);
        QVERIFY(!at.isNull());
        drop(urls, at);
        // The toast is checked without waiting, so it has to appear while the drop is being
        // handled, before the tasks are seen in the store.
        if (!folder.isEmpty())
            QVERIFY(toasts().contains(QStringLiteral("Import de 3 fichiers dans « %1 »…").arg(folder)));
        QVERIFY(waitUntil([&] { return queued().size() == 3; }));
        const QString parentId = folder.isEmpty() ? f->tree->rootId() : idOf(folder);
        for (const UploadTaskRow& row : queued()) {
            QCOMPARE(row.parentId, parentId);
            // An empty onConflict, together with the absence of a dialog below, shows that no
            // question about duplicates was asked.
            QVERIFY(!row.onConflict);
        }
        QVERIFY(!f->page->window()->findChild<AppDialog*>());
    }

    // An upload that ends in the open folder reloads it; one in a folder of the same id
    // on another drive, or in another folder, does not.
    void completionRefreshesOnlyTheOpenFolder_data()
    {
        QTest::addColumn<QString>("driveId");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("open folder") << "d1" << true << true;
        // The folder id matches but the drive does not, so a check on the id alone would reload
        // the page wrongly.
        QTest::newRow("same id, other drive") << "d2" << true << false;
        QTest::newRow("other folder") << "d1" << false << false;
    }
    void completionRefreshesOnlyTheOpenFolder()
    {
        QFETCH(QString, driveId);
        QFETCH(bool, sameFolder);
        QFETCH(bool, refreshed);
        const QString listing = QStringLiteral("/api/v1/drives/d1/items/") + f->tree->rootId() + QStringLiteral("/children");
        // The page's own first listing must be in the count, and the short wait lets late requests
        // arrive; otherwise one of them could pass for a refresh.
        QVERIFY(waitUntil([&] { return !f->files->service.requestsTo("GET", listing).isEmpty(); }));
        QTest::qWait(50);
        const qsizetype before = f->files->service.requestsTo("GET", listing).size();
        UploadCompletion completion;
        completion.taskId = QStringLiteral("t1");
        completion.driveId = driveId;
        completion.parentId = sameFolder ? f->tree->rootId() : idOf(QStringLiteral("Documents"));
        completion.fileName = QStringLiteral("a.txt");
        // The signal is emitted by hand, so no file is uploaded and the page's reaction is tested
        // alone.
        Q_EMIT f->uploads->completed(completion);
        if (refreshed) {
            QVERIFY(waitUntil([&] { return f->files->service.requestsTo("GET", listing).size() > before; }));
        } else {
            // A request that must not come cannot be polled for, so the test leaves it 200 ms to
            // appear and then expects the same count.
            QTest::qWait(200);
            QCOMPARE(f->files->service.requestsTo("GET", listing).size(), before);
        }
    }

    // "Importer un dossier" and Ctrl+U are offered in every folder, whatever right the
    // service tells for it (or fails to tell): the service refuses what it must.
    void importsAreOfferedWhateverTheFolderRight_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("permission");
        QTest::newRow("manage") << 200 << "MANAGE";
        QTest::newRow("read") << 200 << "READ";
        // The empty text becomes a JSON null in the answer: the service replies with success but
        // names no right.
        QTest::newRow("no right") << 200 << "";
        QTest::newRow("forbidden") << 403 << "";
    }
    void importsAreOfferedWhateverTheFolderRight()
    {
        QFETCH(int, status);
        QFETCH(QString, permission);
        // The page built by init is already running. It is replaced so that the answer about
        // rights is in place before the new page sends its first request.
        f.reset();
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
        f->uploads = &u->startQueue();
        const QJsonObject answer = permission.isEmpty() ? QJsonObject { { "effectivePermission", QJsonValue() } }
                                                        : QJsonObject { { "effectivePermission", permission } };
        f->files->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved"),
            status == 200 ? FakeResponse::data(answer) : FakeResponse::json(status, QJsonObject { { "message", "non" } }));
        FilesBrowserPage& page = f->showPage();
        f->selectDrive();
        QVERIFY(waitUntil([&] { return f->shownNames().contains(QStringLiteral("Documents")); }));
        // Leaves time for the answer about rights to come in, so the button is checked after it
        // and not just before.
        QTest::qWait(50);
        auto* import = page.findChild<QWidget*>(QStringLiteral("importFolderButton"));
        QVERIFY(import);
        QVERIFY(import->isVisible());
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_U, Qt::ControlModifier);
        QFileDialog* dialog = nullptr;
        QVERIFY(waitUntil([&] {
            for (QFileDialog* shown : page.window()->findChildren<QFileDialog*>()) {
                if (shown->isVisible())
                    dialog = shown;
            }
            return dialog != nullptr;
        }));
        dialog->reject();
        f->page.reset();
    }

    // Onto empty space: into the open folder, asking about a name it already lists. A
    // folder goes to the folder upload and a web link is no file at all.
    void dropOnTheListing()
    {
        // The open folder already lists a file of this name, which is what brings up the duplicate
        // dialog further down.
        const QString existing = u->writeFile(QStringLiteral("Plage.jpg"), "jpg");
        QVERIFY(QDir().mkpath(u->dir.filePath(QStringLiteral("Album"))));
        u->writeFile(QStringLiteral("Album/photo.png"), "png");
        const QString rootId = f->tree->rootId();
        drop({ QUrl::fromLocalFile(existing), QUrl::fromLocalFile(u->dir.filePath(QStringLiteral("Album"))),
                 QUrl(QStringLiteral("https://example.org/evil.exe")) },
            f->page->mapToGlobal(QPoint(f->page->width() / 2, f->page->height() - 40)));
        QVERIFY(toasts().contains(QStringLiteral("Import de « Album » en cours…")));
        AppDialog* dialog = nullptr;
        QVERIFY(waitUntil([&] {
            dialog = f->page->window()->findChild<AppDialog*>(QStringLiteral("duplicateConflictDialog"));
            return dialog != nullptr;
        }));
        dialog->findChild<AppButton*>(QStringLiteral("duplicateKeepBoth"))->click();
        // Three addresses were dropped and two tasks are expected: the picture and the one file
        // inside Album. The web link adds none.
        QVERIFY(waitUntil([&] { return queued().size() == 2; }));
        QMap<QString, UploadTaskRow> byName;
        for (const UploadTaskRow& row : queued())
            byName.insert(row.fileName, row);
        // QMap returns its keys sorted by character code, where the capital P comes before the
        // small p, whatever order the tasks were stored in.
        QCOMPARE(byName.keys(), (QStringList { QStringLiteral("Plage.jpg"), QStringLiteral("photo.png") }));
        QCOMPARE(byName.value(QStringLiteral("Plage.jpg")).parentId, rootId);
        // "Keep both" is stored with the task as "rename", under the name the file had on disk.
        QCOMPARE(
            byName.value(QStringLiteral("Plage.jpg")).onConflict, std::optional<QString>(QStringLiteral("rename")));
        // The photo goes into the folder created for Album through the POST answer set up in init,
        // and not beside the picture in the root.
        QVERIFY(byName.value(QStringLiteral("photo.png")).parentId != rootId);
    }
};

KORVANE_TEST(BrowserUploadsTest)
#include "browser_uploads_test.moc"
