/*
 * Exercises the shared-folder screens as a visitor would, from pure rules (menu entries, search,
 * counts, thumbnail decoding) to widgets fed by a fake link service. The usual path runs through
 * ViewFixture: the fake links are filled, start() brings up the service, a PublicFolderCubit opens
 * the folder, and a PublicFolderView or the whole share page shows it. Clicks, keys and drags
 * follow, then checks on the widgets and on the requests the service recorded. Results that arrive
 * through the event loop are polled with waitUntil. Where timing matters, GatedDecoder holds the
 * decodings on worker threads until the test opens its gate.
 */
#include "core/common/file_name_bytes.h"
#include "services/error/failure_presenter.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "error_views/error_snackbar.h"
#include "l10n/app_l10n.h"
#include "design_system/manual_timer_source.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/navigation/pushed_page.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/presentation/gallery_pager.h"
#include "features/sharing/presentation/image_viewer.h"
#include "features/sharing/presentation/move_destination_picker.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/public_file_viewer.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/public_thumbnail_pictures.h"
#include "features/sharing/presentation/share_details_panel.h"
#include "features/sharing/presentation/share_status_screens.h"
#include "public_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>
#include <memory>
#include <mutex>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;
using korvane::test::PublicFixture;
using korvane::test::waitUntil;

namespace {

PublicFolderEntry viewEntry(const QString& name, bool folder)
{
    PublicFolderEntry entry;
    entry.name = name;
    entry.isFolder = folder;
    return entry;
}

// Reads column 0 from top to bottom, so the result shows both which rows exist and their order. An
// index found in it is also the table row, which rowShowsPicture and the click tests rely on. Each
// row needs an item in column 0, since the pointer is used unchecked.
QStringList tableNames(const QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->item(row, 0)->text());
    return names;
}

// Searches the whole tree below root and returns the first label whose text is exactly equal, or
// null. Hidden labels match too, so a result proves that the text was set, not that it can be
// seen.
const QLabel* labelShowing(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

bool showsPlain(const QWidget* root, const QString& text)
{
    return labelShowing(root, text) != nullptr;
}

QCoro::Task<QByteArray> galleryNoBytes()
{
    co_return QByteArray();
}

// Takes the bytes by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle if the task resumed after the caller's array was gone.
QCoro::Task<QByteArray> galleryBytes(QByteArray bytes)
{
    co_return bytes;
}

QByteArray smallPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pixels are one flat colour, so pictures differ by their size alone. That is enough to tell
// them apart: a PNG header holds width and height, so 200 x 100 and 201 x 100 give different
// bytes, and GatedDecoder counts its calls by those bytes.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The thumbnails' decoder, counting its calls by picture and noting whether one ran on
// the UI thread; it waits for open() before decoding, so a test can act while the
// decodings run.
struct GatedDecoder {
    // Starts with no permit, so the first decoding blocks until open() or the destructor releases
    // one.
    QSemaphore gate;
    std::mutex lock;
    QHash<QByteArray, int> calls;
    std::atomic_int onUiThread = 0;
    // How many decodings stand at the gate now; it falls again as they leave. Tests wait for an
    // exact value before acting, which proves that the decodings have begun and not finished.
    std::atomic_int waiting = 0;

    PublicThumbnailPictures::Decoder decoder()
    {
        // The lambda holds a bare pointer to this object and runs on worker threads, so the
        // GatedDecoder has to outlive the decodings it serves. That is why the tests declare it
        // before the view or gallery, and why the destructor drains the pool.
        return [this](const QByteArray& bytes, int side) {
            pass(bytes);
            return decodePublicThumbnail(bytes, side);
        };
    }
    // The same for whole pictures, opened in the file viewer or the gallery.
    ImageViewer::Decoder whole()
    {
        return [this](const QByteArray& bytes) {
            pass(bytes);
            return ImageViewer::decode(bytes);
        };
    }
    // Runs on the decoding thread, ahead of the real decoding. The lock is given up before the
    // gate is reached: holding it while blocked would freeze callsFor and totalCalls on the UI
    // thread. The waiting counter rises after the call is counted, so a test that has seen waiting
    // == 2 can rely on both calls being in the table.
    void pass(const QByteArray& bytes)
    {
        if (QThread::currentThread() == qApp->thread())
            ++onUiThread;
        {
            const std::lock_guard<std::mutex> held(lock);
            ++calls[bytes];
        }
        ++waiting;
        // Taking the permit and giving it straight back makes the gate a door rather than a
        // ticket: one open() lets a first decoding through, which lets the next through, and so
        // on. With three held, a single release frees all three, and later ones pass as well.
        gate.acquire();
        gate.release();
        --waiting;
    }
    void open() { gate.release(); }
    int callsFor(const QByteArray& bytes)
    {
        const std::lock_guard<std::mutex> held(lock);
        // Gives 0 for bytes that were not decoded, without adding an entry, so a test can assert
        // that a picture was skipped.
        return calls.value(bytes);
    }
    int totalCalls()
    {
        const std::lock_guard<std::mutex> held(lock);
        int total = 0;
        for (int count : std::as_const(calls))
            total += count;
        return total;
    }
    // Lets the decodings through and waits for them, so none outlives the test.
    ~GatedDecoder()
    {
        // A test that fails early leaves through its QVERIFY without calling open(), and
        // waitForDone would then block for ever on the held workers. The release covers that case;
        // after an earlier open() the extra permit changes nothing.
        gate.release();
        PublicThumbnailPictures::pool().waitForDone();
    }
};

// The listed size is the true length of the bytes. The key of a decoded picture ends with the
// listed size, so rowShowsPicture, given the real length, would miss a picture listed with a
// made-up one.
QJsonObject pictureEntry(const QString& name, const QByteArray& bytes)
{
    return QJsonObject { { "name", name }, { "type", "file" }, { "sizeBytes", bytes.size() }, { "mimeType", "image/png" } };
}

// Whether the row of the root's `path` shows the picture decoded for it, in the table and
// the grid, not the file's icon.
bool rowShowsPicture(const PublicFolderView& view, const QString& path, qint64 size)
{
    // The table's row doubles as the grid's index, so both must list the entries in the same
    // order. A path filtered out by the search gives -1 and counts as not shown.
    const int row = int(tableNames(view.table()).indexOf(path));
    if (row < 0)
        return false;
    // Rebuilds the key under which the view keeps a decoded picture: the cache key of link and
    // path, then # and the size in bytes, so a file of 120 bytes ends in #120. Another size is
    // thereby another picture.
    const QIcon picture = view.thumbnailPictures()->cached(
        PublicThumbnailCache::keyOf(FakePublicLinks::folderToken, path) + QStringLiteral("#%1").arg(size));
    // Copies of one QIcon share a cacheKey, so equal keys mean that the very icon decoded for this
    // path is set on the row, not one that looks like it.
    return !picture.isNull() && view.table()->item(row, 0)->icon().cacheKey() == picture.cacheKey()
        && view.grid()->item(row)->icon().cacheKey() == picture.cacheKey();
}

// A press, a drag in steps and a release, sent where a visitor's pointer lands.
void dragAcross(QWidget* area, QPoint from, int dx)
{
    const auto send = [area](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // Looked up again for each event, because the pictures move under the pointer during a
        // drag. Past the edge of the area childAt gives null and the area itself receives the
        // event: a drag of -2000 from the middle of a 1000 wide pager ends near x = -1500.
        QWidget* target = area->childAt(at) ? area->childAt(at) : area;
        const QPointF local = target->mapFrom(area, QPointF(at));
        QMouseEvent event(type, local, area->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Four equal steps that end exactly at dx: -300 gives -75, -150, -225 and -300. Multiplying
    // before dividing keeps the last step exact for a dx that 4 does not divide, so the release
    // falls where the last move was.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}

void swipeAcross(QWidget* area, QPoint at, int dx)
{
    QWidget* target = area->childAt(at) ? area->childAt(at) : area;
    const QPointF local = target->mapFrom(area, QPointF(at));
    // One event carries the whole swipe, with the same distance as pixel and as angle delta. It
    // has no scroll phase, so the receiver is told neither where the gesture begins nor where it
    // ends.
    QWheelEvent event(local, area->mapToGlobal(QPointF(at)), QPoint(dx, 0), QPoint(dx, 0), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only wheel events from the system travel up to the parents of the widget under the
    // pointer, and sendEvent would mark it as the application's own.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    // mapTo needs ancestor to be a real parent of widget. With rectangles in one common coordinate
    // system, widgets at different depths of the tree can be intersected and united.
    return { widget->mapTo(ancestor, QPoint(0, 0)), widget->size() };
}

// The label's text as drawn: whole (not cut at the label's edge) and, when shortened,
// ended with an ellipsis and whole in the tooltip.
bool labelFits(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

// Counts the screens and row buttons thrown away, as they go (deleteLater).
class DroppedWidgets : public QObject {
public:
    int skeletons = 0;
    int rowButtons = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application object, the filter sees events sent to other objects of the
        // main thread. DeferredDelete arrives while the object is still whole, so the cast and the
        // name still work. A widget deleted directly, without deleteLater, sends no such event and
        // is not counted.
        if (event->type() == QEvent::DeferredDelete) {
            if (qobject_cast<ShareLoadingSkeleton*>(watched))
                ++skeletons;
            if (watched->objectName() == u"share-entry-actions")
                ++rowButtons;
        }
        return false;
    }
};

// Adds what the pages need beyond the loopback service: a folder for downloads and one thumbnail
// cache. Members of a derived struct go before those of its base, so the cache is destroyed before
// the remote it was built on. The contexts handed out point into the fixture, so it must be
// declared before the pages that use them.
struct ViewFixture : PublicFixture {
    QTemporaryDir downloads;
    std::unique_ptr<PublicThumbnailCache> thumbnails;

    PublicPagesContext context()
    {
        // Made on first use because it needs *remote, so the tests call start() before context().
        // Later calls return the same cache, which is how two pages of one test share their
        // thumbnails.
        if (!thumbnails)
            thumbnails = std::make_unique<PublicThumbnailCache>(*remote);
        const QString folder = downloads.path();
        return PublicPagesContext { .datasource = remote.get(),
            .clock = &clock,
            .thumbnails = thumbnails.get(),
            .save = [folder](QString name, PublicDownloadFill fill) {
                return savePublicDownloadIn(folder, std::move(name), std::move(fill));
            },
            .go = {},
            .productWebsite = QUrl(QStringLiteral("https://korvane.example")) };
    }
};

} // namespace

// The shared-folder view: its pure rules, then the page against the loopback service.
class PublicFolderViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRowMenuListsOnlyWhatTheLinkAllows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("edit and delete") << true << true << QStringList { "Renommer", "Déplacer", "Supprimer" };
        QTest::newRow("edit only") << true << false << QStringList { "Renommer", "Déplacer" };
        QTest::newRow("delete only") << false << true << QStringList { "Supprimer" };
        QTest::newRow("neither") << false << false << QStringList {};
    }

    void theRowMenuListsOnlyWhatTheLinkAllows()
    {
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        QFETCH(QStringList, expected);
        // Download, create and comment are granted in all four cases, so the empty menu expected
        // for "neither" also shows that these rights add nothing to it.
        const PublicLinkRights rights { .download = true, .create = true, .comment = true, .edit = edit,
            .remove = remove };
        QCOMPARE(publicEntryMenuActions(rights), expected);
    }

    void searchAndCounts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Three names hold "rap" in some case, but in just one does a space come before it. With "
        // rap" the name brouillon-rapport.txt drops out because a hyphen stands there; a query
        // trimmed on the way would bring it back and fail the row.
        const QStringList all { "Docs", "Rapport.pdf", "brouillon-rapport.txt", "mon rapport.txt" };
        QTest::newRow("empty keeps all") << "" << all;
        QTest::newRow("case ignored") << "RAP" << QStringList { "Rapport.pdf", "brouillon-rapport.txt", "mon rapport.txt" };
        QTest::newRow("a leading space is kept") << " rap" << QStringList { "mon rapport.txt" };
        QTest::newRow("no match") << "zzz" << QStringList {};
    }

    void searchAndCounts()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<PublicFolderEntry> entries { viewEntry("Docs", true), viewEntry("Rapport.pdf", false),
            viewEntry("brouillon-rapport.txt", false), viewEntry("mon rapport.txt", false) };
        QStringList names;
        for (const PublicFolderEntry& entry : filterPublicEntries(entries, query))
            names.append(entry.name);
        QCOMPARE(names, expected);
        QCOMPARE(publicEntryCountText(0), QStringLiteral("0 éléments"));
        QCOMPARE(publicEntryCountText(1), QStringLiteral("1 élément"));
        QCOMPARE(publicEntryCountText(12), QStringLiteral("12 éléments"));
        // Joins two overlapping slices to get a mixed list: Docs and Rapport.pdf, then Docs,
        // Rapport.pdf and brouillon-rapport.txt. That makes 5 entries, with Docs counted twice as
        // 2 folders, and 3 files.
        QCOMPARE(shareDetailsElementsText(entries.mid(0, 2) + entries.mid(0, 3)),
            QStringLiteral("5 (2 dossiers, 3 fichiers)"));
        QCOMPARE(shareDetailsElementsText({}), QStringLiteral("0 (0 dossiers, 0 fichiers)"));
    }

    // Under the application's theme, whose fonts are sized in pixels, the details' captions
    // read smaller than the body text of their values.
    void theDetailsCaptionsAreSmallerThanTheirValues()
    {
        // Qt gives -1 as the point size of a font sized in pixels, and setting a font to such a
        // value logs a warning about the point size. Turning the warning into a failure catches a
        // caption font derived from points instead of pixels.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
        QWidget root;
        ThemeApplier::applyTo(&root, AppTheme::light());
        PublicFolderReady ready;
        ready.metadata.name = QStringLiteral("Chantier");
        ready.entries = { viewEntry("Plans", true), viewEntry("devis.pdf", false) };
        auto* panel = new ShareDetailsPanel(ready, {}, &root);
        const QLabel* value = labelShowing(panel, QStringLiteral("Chantier"));
        QVERIFY(value);
        // QFontInfo gives the size of the font really used. Checking it against the theme's body
        // size first gives the captions a known value to be smaller than; without that, a panel
        // that ignored the theme could still pass.
        const int body = QFontInfo(value->font()).pixelSize();
        QCOMPARE(body, AppTheme::light().text().bodyMedium.font.pixelSize());
        for (const QString& caption : { QStringLiteral("Nom"), QStringLiteral("Type"), QStringLiteral("Elements") }) {
            const QLabel* label = labelShowing(panel, caption);
            QVERIFY2(label, qPrintable(caption));
            QVERIFY2(QFontInfo(label->font()).pixelSize() < body, qPrintable(caption));
        }
    }

    // The folder link opens on the share page as a table; a folder row opens the folder,
    // the breadcrumb appears below the root and goes back, the search narrows the rows
    // and stays across folders, and an empty folder says so.
    void aSharedFolderIsBrowsedFromThePage()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::folderToken);
        page.resize(1100, 700);
        page.show();
        // The page builds the folder view once the link has been answered, so the view has to be
        // polled for before it is used.
        QVERIFY(waitUntil([&] { return page.findChild<PublicFolderView*>() != nullptr; }));
        auto* view = page.findChild<PublicFolderView*>();
        // Folders come before files. The row numbers used further on rest on this order: 0 is
        // Docs, 2 is budget.csv and 3 is notes.md.
        QCOMPARE(tableNames(view->table()), QStringList({ "Docs", "Photos", "budget.csv", "notes.md" }));
        // The label shows what fits its width; its tooltip holds the whole facts.
        QVERIFY(view->findChild<QLabel*>("share-folder-facts")->toolTip().endsWith(QStringLiteral("4 éléments")));
        QVERIFY(!view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-0")));
        QCOMPARE(view->table()->item(0, 2)->text(), QStringLiteral("--"));

        auto* search = view->findChild<QLineEdit*>(QStringLiteral("share-folder-search"));
        search->setText(QStringLiteral("BUD"));
        QCOMPARE(tableNames(view->table()), QStringList({ "budget.csv" }));
        search->clear();

        // Emits the table's signal instead of sending a mouse event, so the view's handler runs
        // wherever the row lies on screen. Row 0 is Docs now that the search is cleared; in the
        // next step row 0 is 2024, the one entry of Docs.
        Q_EMIT view->table()->cellClicked(0, 0);
        QVERIFY(waitUntil([&] { return tableNames(view->table()) == QStringList({ "2024" }); }));
        Q_EMIT view->table()->cellClicked(0, 0);
        QVERIFY(waitUntil([&] { return view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-2")) != nullptr; }));
        // One view object serves the successive folders, which is why the pointers to it and to
        // its search field stay valid and the typed search can survive.
        QCOMPARE(page.findChild<PublicFolderView*>(), view);
        QCOMPARE(view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-0"))->text(), QStringLiteral("Accueil"));
        QVERIFY(view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-1"))->isEnabled());
        // Crumb 2 is the folder being shown, so it cannot be clicked, while crumb 1 leads back to
        // Docs.
        QVERIFY(!view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-2"))->isEnabled());
        auto* empty = view->findChild<QLabel*>(QStringLiteral("share-folder-empty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Ce dossier est vide."));
        // The folder is empty either way, but a typed search changes the message from an empty
        // folder to no result. The blanks inside the quotation marks are no-break spaces, so a
        // text with plain ones would not compare equal.
        search->setText(QStringLiteral("x"));
        QCOMPARE(empty->text(), QStringLiteral("Aucun resultat pour «\u00A0x\u00A0»"));

        view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-0"))->click();
        QVERIFY(waitUntil([&] { return view->findChild<QAbstractButton*>(QStringLiteral("share-crumb-0")) == nullptr; }));
        QCOMPARE(search->text(), QStringLiteral("x"));
        search->clear();
        QCOMPARE(view->table()->rowCount(), 4);

        // A file opens as a page of its own over the window, whose header's first control
        // is the back button; it closes the page and the folder is there as it was left.
        Q_EMIT view->table()->cellClicked(3, 0);
        // A QPointer turns null when its object is destroyed, so file and route can be read after
        // the page has closed without touching freed memory.
        QPointer<PublicFileView> file;
        QVERIFY(waitUntil([&] {
            file = view->window()->findChild<PublicFileView*>();
            return file && file->isVisible();
        }));
        QVERIFY(!view->isAncestorOf(file));
        QPointer<PushedPage> route = PushedPage::of(file);
        QVERIFY(route);
        QVERIFY(!route->backButton()->isVisible());
        QVERIFY(!view->findChild<QAbstractButton*>(QStringLiteral("share-file-back")));
        auto* back = file->findChild<QAbstractButton*>(QStringLiteral("share-file-back"));
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->toolTip(), QStringLiteral("Retour"));
        back->click();
        // Closing may be in either state when it is polled: the page already destroyed, or
        // dismissed and hidden with its deletion still to come.
        QVERIFY(waitUntil([&] { return route.isNull() || (route->isDismissed() && !route->isVisible()); }));
        QVERIFY(view->table()->isVisible());
        QCOMPARE(tableNames(view->table()), QStringList({ "Docs", "Photos", "budget.csv", "notes.md" }));
    }

    // Opening a link builds each of its screens once: no second skeleton in the place
    // of the first while the link loads, no rows of the folder made and thrown away.
    void openingALinkBuildsItsScreensOnce()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        DroppedWidgets dropped;
        qApp->installEventFilter(&dropped);
        const auto uninstall = qScopeGuard([&dropped] { qApp->removeEventFilter(&dropped); });
        PublicShareConsumerPage page(fixture.context(), FakePublicLinks::folderToken);
        page.resize(1100, 700);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChild<PublicFolderView*>() != nullptr; }));
        // Delivers the deletions still queued, so the counts below are final and do not depend on
        // how far the event loop had got.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* view = page.findChild<PublicFolderView*>();
        // The visible action column is a precondition for the last check: in a view that needed no
        // row buttons, zero buttons thrown away would prove nothing.
        QVERIFY(!view->table()->isColumnHidden(3));
        QCOMPARE(view->table()->rowCount(), 4);
        QCOMPARE(dropped.skeletons, 1); // the one shown while loading, in the view's place
        QCOMPARE(dropped.rowButtons, 0);
    }

    void actionsTheLinkRefusesAreNotOffered()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        // insert replaces the whole permissions object, so rights other than canView are absent
        // rather than false. The change must come before open(), which reads the link from the
        // service.
        fixture.links.links[FakePublicLinks::folderToken].metadata.insert(
            "permissions", QJsonObject { { "canView", true } });
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicFolderView view(fixture.context(), cubit);
        view.show();
        // isVisible is false for any child of a window that is not shown, so without view.show()
        // above these checks would pass whatever the rights were.
        for (const char* name : { "share-folder-new", "share-folder-upload", "share-folder-zip" })
            QVERIFY2(!view.findChild<QPushButton*>(name)->isVisible(), name);
        QVERIFY(view.findChild<QPushButton*>("share-folder-details")->isVisible());
        // Column 3 holds the row's menu button. The menu's own entries are checked as well, so the
        // refusal does not rest on the hidden column alone.
        QVERIFY(view.table()->isColumnHidden(3));
        QVERIFY(view.menuActionsForRow(2).isEmpty());
    }

    // From the narrowest window to a wide one, with or without the details panel, the
    // folder's name and facts are drawn whole and no button covers them; a name longer
    // than the whole width ends with an ellipsis and is whole in its tooltip.
    void theHeaderNeverCutsTheNameOrTheFacts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("actions");
        const QString name = QStringLiteral("Projet Rivage 2025");
        // The last value says where the buttons must lie: "beside" the name, "below" it, or
        // "either" where both places are accepted. The details panel takes room from the header,
        // so 1000 px with the panel must wrap, while 1440 px without it must not.
        QTest::newRow("narrowest window") << 900 << false << name << "below";
        QTest::newRow("1000 px") << 1000 << false << name << "either";
        QTest::newRow("1000 px with the details") << 1000 << true << name << "below";
        QTest::newRow("wide") << 1440 << false << name << "beside";
        QTest::newRow("wide with the details") << 1440 << true << name << "either";
        QTest::newRow("name longer than the window")
            << 1440 << false
            << QStringLiteral("Dossier partagé de l'équipe de conception — maquettes, plans, photos du chantier, comptes "
                              "rendus des réunions de suivi et documents contractuels du projet Rivage 2025")
            << "below";
    }

    void theHeaderNeverCutsTheNameOrTheFacts()
    {
        QFETCH(int, width);
        QFETCH(bool, details);
        QFETCH(QString, name);
        QFETCH(QString, actions);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        QJsonObject& metadata = fixture.links.links[FakePublicLinks::folderToken].metadata;
        metadata.insert("name", name);
        metadata.insert("sharedBy", "Jeanne Martin");
        metadata.insert("sharedAt", "2024-08-01T09:00:00Z");
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicFolderView view(fixture.context(), cubit);
        // The application's look: its buttons and type sizes decide what fits.
        ThemeApplier::applyTo(&view, AppTheme::light());
        view.resize(width, 700);
        view.setDetailsShown(details);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // One layout pass can ask for another, for instance when buttons change place and alter
        // the room left for the text. A few rounds let the geometry settle before it is measured.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();

        auto* title = view.findChild<QLabel*>(QStringLiteral("share-folder-name"));
        auto* facts = view.findChild<QLabel*>(QStringLiteral("share-folder-facts"));
        QCOMPARE(title->toolTip(), name);
        QVERIFY(facts->toolTip().startsWith(QStringLiteral("Partagé par Jeanne Martin")));
        QVERIFY2(labelFits(facts), qPrintable(facts->text()));
        // Equal to the tooltip means that nothing was shortened; labelFits alone would also accept
        // a text cut down with an ellipsis.
        QCOMPARE(facts->text(), facts->toolTip());
        QVERIFY2(labelFits(title), qPrintable(title->text()));
        if (QTest::currentDataTag() == QByteArray("name longer than the window")) {
            // 0x2026 is the ellipsis. Without that one character the title must be a prefix of the
            // name, so the text is cut at its end and not in the middle.
            QVERIFY(title->text().endsWith(QChar(0x2026)));
            QVERIFY(name.startsWith(title->text().chopped(1)));
        } else {
            QCOMPARE(title->text(), name);
        }

        QList<QWidget*> shown { title, facts };
        for (const char* button : { "share-folder-new", "share-folder-upload", "share-folder-details", "share-folder-zip" })
            shown.append(view.findChild<QPushButton*>(button));
        // Compares each of the six widgets with the other five. Containment in the view comes on
        // top of that, because a button pushed past the window's edge would overlap nothing and
        // still be out of reach.
        for (QWidget* widget : shown) {
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
            QVERIFY2(view.rect().contains(rectIn(widget, &view)), qPrintable(widget->objectName()));
            for (QWidget* other : shown) {
                if (other != widget)
                    QVERIFY2(!rectIn(widget, &view).intersects(rectIn(other, &view)),
                        qPrintable(widget->objectName() + " / " + other->objectName()));
            }
        }
        const QRect zip = rectIn(view.findChild<QPushButton*>("share-folder-zip"), &view);
        // The zip button represents the actions. "Beside" asks that its vertical span overlap the
        // name and facts taken together, "below" that it start under both. With names from 20 to
        // 60, a button from 30 to 62 is beside them and one that starts at 61 is below.
        const QRect names = rectIn(title, &view).united(rectIn(facts, &view));
        if (actions == QLatin1String("beside"))
            QVERIFY(zip.top() < names.bottom() && zip.bottom() > names.top());
        else if (actions == QLatin1String("below"))
            QVERIFY(zip.top() > names.bottom());
    }

    // Escape in the confirmation deletes nothing; its "Supprimer" deletes.
    void deletingAsksFirst()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        QWidget window;
        window.resize(1000, 700);
        auto* view = new PublicFolderView(fixture.context(), cubit, &window);
        view->resize(1000, 700);
        window.show();
        // Looked up anew at each call, since the dialog is another object the second time and gone
        // in between.
        const auto openDialog = [&] { return window.findChild<AppDialog*>(); };

        view->runMenuAction(3, QStringLiteral("Supprimer"));
        QVERIFY(waitUntil([&] { return openDialog() != nullptr; }));
        QVERIFY(showsPlain(openDialog(), QStringLiteral("Supprimer « notes.md » ?")));
        QTest::keyClick(openDialog(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return openDialog() == nullptr; }));
        // Runs what the closing dialog may have queued, so that a deletion it started would get
        // its chance to reach the service before the check that none was asked for.
        QCoreApplication::processEvents();
        QVERIFY(fixture.service.requestsTo("DELETE", "/api/v1/public/:token/item").isEmpty());

        view->runMenuAction(3, QStringLiteral("Supprimer"));
        QVERIFY(waitUntil([&] { return openDialog() != nullptr; }));
        for (QWidget* action : openDialog()->actions()) {
            auto* button = qobject_cast<QAbstractButton*>(action);
            if (button && button->text() == QStringLiteral("Supprimer"))
                button->click();
        }
        // Three rows left means that the deletion went through, so the recorded request can be
        // read. Its path is relative to the shared folder: at the root it is the bare name.
        QVERIFY(waitUntil([&] { return view->table()->rowCount() == 3; }));
        QCOMPARE(fixture.service.requestsTo("DELETE", "/api/v1/public/:token/item").first().queryItem("path"),
            QStringLiteral("notes.md"));
    }

    // The row menu acts on the entry it was opened for. A new listing while it is open
    // (an upload ending) puts another entry in its row: the action still goes to the entry
    // the visitor chose, and to none when that entry is gone.
    void theRowMenuActsOnTheEntryItWasOpenedFor_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("rows moved by an upload") << false;
        QTest::newRow("the entry deleted meanwhile") << true;
    }

    void theRowMenuActsOnTheEntryItWasOpenedFor()
    {
        QFETCH(bool, gone);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        QWidget window;
        window.resize(1000, 700);
        auto* view = new PublicFolderView(fixture.context(), cubit, &window);
        view->resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(tableNames(view->table()), QStringList({ "Docs", "Photos", "budget.csv", "notes.md" }));
        auto* more = qobject_cast<QToolButton*>(view->table()->cellWidget(3, 3));
        QVERIFY(more);

        bool chosen = false;
        // Queued before the click because click() opens the menu and does not return until it has
        // closed, so code placed after it would come too late. The zero timer fires inside the
        // menu's event loop, with the menu already up.
        QTimer::singleShot(0, view, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A QVERIFY here would leave the lambda and not the test. The early returns keep
            // chosen false instead, and the check after click() reports it.
            if (!menu)
                return;
            // Both cases end with budget.csv in row 3. With a.txt added the list is Docs, Photos,
            // a.txt, budget.csv, notes.md; with notes.md deleted first it is the same without the
            // last. An action that went by row number would therefore hit budget.csv.
            if (gone)
                korvane::test::runTask(cubit.deleteEntry(view->shownEntries().at(3)));
            korvane::test::runTask(cubit.uploadToCurrentFolder("a", QStringLiteral("a.txt")));
            if (!waitUntil([&] {
                    const QTableWidgetItem* row = view->table()->item(3, 0);
                    return row && row->text() == QStringLiteral("budget.csv");
                }))
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Supprimer"))
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
            chosen = true;
        });
        more->click();
        QVERIFY(chosen);
        QCoreApplication::processEvents();
        if (gone) {
            QVERIFY(!window.findChild<AppDialog*>());
        } else {
            QVERIFY(waitUntil([&] { return window.findChild<AppDialog*>() != nullptr; }));
            AppDialog* dialog = window.findChild<AppDialog*>();
            QVERIFY(showsPlain(dialog, QStringLiteral("Supprimer « notes.md » ?")));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(waitUntil([&] { return window.findChild<AppDialog*>() == nullptr; }));
        }
        // The one request when the entry is gone is the test's own deletion through the cubit; the
        // menu adds none. In the other case the dialog was left with Escape, so no request was
        // sent.
        QCOMPARE(fixture.service.requestsTo("DELETE", "/api/v1/public/:token/item").size(), gone ? 1 : 0);
    }

    // The visitor's rename sends the name typed with blanks around it, trimmed; the
    // service's refusal is told in its French presentation, as every failed action is.
    void renameTrimsAndTellsARefusalInFrench()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        QWidget window;
        window.resize(1000, 700);
        auto* view = new PublicFolderView(fixture.context(), cubit, &window);
        view->resize(1000, 700);
        window.show();
        const auto renames = [&] { return fixture.service.requestsTo("PATCH", "/api/v1/public/:token/rename"); };
        // Returns false when the dialog does not open or close in time, so the QVERIFY around the
        // call fails in the test itself. It acts on row 3, whatever entry is there: notes.md
        // first, then neuf.md.
        const auto renameTo = [&](const QString& typed) {
            view->runMenuAction(3, QStringLiteral("Renommer"));
            AppDialog* dialog = nullptr;
            if (!waitUntil([&] { return (dialog = window.findChild<AppDialog*>()) != nullptr; }))
                return false;
            auto* field = dialog->findChild<AppTextField*>();
            field->lineEdit()->setText(typed);
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            return waitUntil([&] { return window.findChild<AppDialog*>() == nullptr; });
        };

        QVERIFY(renameTo(QStringLiteral("  neuf.md  ")));
        QVERIFY(waitUntil([&] { return renames().size() == 1; }));
        QCOMPARE(renames().first().jsonObject().value("newName").toString(), QStringLiteral("neuf.md"));
        QVERIFY(waitUntil([&] { return view->shownEntries().size() == 4 && view->shownEntries().at(3).name == u"neuf.md"; }));

        // From here on the rename route answers 409 with a technical English text, which lets the
        // test tell the service's words from those meant for the visitor.
        fixture.service.on("PATCH", "/api/v1/public/:token/rename",
            FakeResponse::error(409, "duplicate key value violates constraint", "CONFLICT"));
        QVERIFY(renameTo(QStringLiteral("budget.csv")));
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(view) != nullptr; }));
        // Builds the expected title from the failure type and its code, with a meaningless message
        // "x". If the title depended on the service's words, it would not match the one shown.
        const ErrorPresentation told
            = FailurePresenter(AppL10n::of(view)).present(ConflictFailure(QStringLiteral("x"), QStringLiteral("CONFLICT")));
        QStringList shown;
        for (const QLabel* label : ErrorSnackbar::current(view)->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY2(shown.contains(told.title), qPrintable(shown.join(" | ")));
    }

    // The picker starts at the root whatever folder is shown and returns the path
    // browsed to; "Accueil" goes back to the root.
    void thePickerReturnsTheFolderBrowsedTo()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        MoveDestinationPicker picker(*fixture.remote, FakePublicLinks::folderToken, std::nullopt);
        QVERIFY(waitUntil([&] { return picker.folders()->count() == 2; }));
        QCOMPARE(picker.chosenPath(), QString());
        QVERIFY(!picker.findChild<QAbstractButton*>(QStringLiteral("move-picker-crumb-0"))->isEnabled());
        // Photos stands first here although the folder table shows Docs first: the picker does not
        // order its folders as the table does, so item 0 must not be taken for Docs.
        QCOMPARE(picker.folders()->item(0)->text(), QStringLiteral("Photos"));
        picker.go({ QStringLiteral("Docs") });
        QVERIFY(waitUntil([&] { return picker.folders()->count() == 1; }));
        // The click changes chosenPath at once, before the new folder's listing has come. The
        // status text depends on that answer and so has to be waited for.
        Q_EMIT picker.folders()->itemClicked(picker.folders()->item(0));
        QCOMPARE(picker.chosenPath(), QStringLiteral("Docs/2024"));
        auto* status = picker.findChild<QLabel*>(QStringLiteral("move-picker-status"));
        QVERIFY(waitUntil([&] { return status->text() == QStringLiteral("Aucun sous-dossier ici."); }));
        picker.findChild<QAbstractButton*>(QStringLiteral("move-picker-crumb-0"))->click();
        QCOMPARE(picker.chosenPath(), QString());
        QVERIFY(waitUntil([&] { return picker.folders()->count() == 2; }));
    }

    // A sub-folder whose name is shown otherwise than it is written (blanks, a direction
    // mark, a control character) is browsed and chosen by its own name.
    void thePickerGoesByTheFolderName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("   ");
        // U+202E makes the text after it run from right to left: fdp.exe then looks like exe.pdf,
        // and the raw name would read as Facturesexe.pdf. The escape takes exactly four
        // hexadecimal digits, so the f that follows belongs to the name.
        QTest::newRow("direction mark") << QStringLiteral("Factures\u202Efdp.exe");
        QTest::newRow("tab") << QStringLiteral("Pieces\tjointes");
    }
    void thePickerGoesByTheFolderName()
    {
        QFETCH(QString, name);
        ViewFixture fixture;
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        // children is keyed by the folder's path, the empty string being the root. The second
        // listing is stored under the raw name, so a picker that asked for the folder by the text
        // it shows would not find Interne.
        link.children[QString()] = QJsonArray { QJsonObject { { "name", name }, { "type", "folder" } } };
        link.children.insert(name, QJsonArray { QJsonObject { { "name", "Interne" }, { "type", "folder" } } });
        QVERIFY(fixture.start());
        MoveDestinationPicker picker(*fixture.remote, FakePublicLinks::folderToken, std::nullopt);
        QVERIFY(waitUntil([&] { return picker.folders()->count() == 1; }));
        QCOMPARE(picker.folders()->item(0)->text(), displayName(name));
        Q_EMIT picker.folders()->itemClicked(picker.folders()->item(0));
        QCOMPARE(picker.chosenPath(), name);
        QVERIFY(waitUntil([&] { return picker.folders()->count() == 1; }));
        QCOMPARE(picker.folders()->item(0)->text(), QStringLiteral("Interne"));
        // Label and path part here: the crumb shows displayName(name), while chosenPath joins the
        // raw names with a slash. A path built from the shown text would name a folder the service
        // does not have.
        QCOMPARE(picker.findChild<QAbstractButton*>(QStringLiteral("move-picker-crumb-1"))->text(), displayName(name));
        Q_EMIT picker.folders()->itemClicked(picker.folders()->item(0));
        QCOMPARE(picker.chosenPath(), name + QStringLiteral("/Interne"));
    }

    // The gallery starts clamped, counts from one, and the arrows stop at the ends.
    // A click on a picture opens the gallery in the folder's place; the second click of a
    // double click lands on the picture, where the first one was, and does nothing there,
    // while a later double click zooms as usual. A double click away from where the first
    // click was is not its echo: it zooms at once. Enter opens the current row or tile, a
    // folder as a file.
    void aClickOpensAndTheRestOfADoubleClickStaysBehind_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("far");
        QTest::newRow("table") << false << false;
        QTest::newRow("grid") << true << false;
        QTest::newRow("table, next click far away") << false << true;
        QTest::newRow("grid, next click far away") << true << true;
    }

    void aClickOpensAndTheRestOfADoubleClickStaysBehind()
    {
        QFETCH(bool, grid);
        QFETCH(bool, far);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        const QByteArray png = pngOf(QSize(64, 48));
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        link.children[QString()].append(pictureEntry(QStringLiteral("a.png"), png));
        link.files.insert(QStringLiteral("a.png"), png);
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicFolderView view(fixture.context(), cubit);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setGridMode(grid);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const int interval = QApplication::doubleClickInterval();
        // Long enough for the picture to load while the double click is still going on.
        QApplication::setDoubleClickInterval(5000);
        // The interval belongs to the whole application. The guard puts it back on any way out, a
        // failed check included, so later tests keep the usual value.
        const auto restoreInterval = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
        QAbstractItemView* list = grid ? static_cast<QAbstractItemView*>(view.grid()) : view.table();
        const int row = int(tableNames(view.table()).indexOf(QStringLiteral("a.png")));
        QVERIFY(row >= 0);
        const QModelIndex index = list->model()->index(row, 0);
        // An item outside the viewport has no point there that a click could reach, so it is
        // brought into sight before its rectangle is read.
        list->scrollTo(index);
        // Kept in global coordinates because the gallery takes the folder's place under the
        // pointer. Mapped into the picture later, it gives the same spot on screen.
        const QPoint clickedAt = list->viewport()->mapToGlobal(list->visualRect(index).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QVERIFY(view.isFileOpen());
        ImageViewer* picture = nullptr;
        QVERIFY(waitUntil([&] {
            picture = view.findChild<ImageViewer*>();
            return picture && picture->isVisible();
        }));
        const qreal fitted = picture->scale();
        const QPoint echoAt = picture->mapFromGlobal(clickedAt);
        if (far) {
            // Picks a point in the half opposite to the first click, 20 pixels from the edges: in
            // a picture 800 wide, a click at x = 200 gives 780 and one at 600 gives 20. The next
            // check confirms that this is well beyond the distance Qt allows between the two
            // clicks of a double click.
            const QPoint corner(echoAt.x() < picture->width() / 2 ? picture->width() - 20 : 20,
                echoAt.y() < picture->height() / 2 ? picture->height() - 20 : 20);
            QVERIFY((corner - echoAt).manhattanLength() > 4 * QGuiApplication::styleHints()->mouseDoubleClickDistance());
            QTest::mouseDClick(picture, Qt::LeftButton, {}, corner);
            QVERIFY(picture->scale() > fitted);
            return;
        }
        // Same place and still within the 5000 ms, so this counts as the rest of the opening
        // click: neither the scale nor the open gallery may change.
        QTest::mouseDClick(picture, Qt::LeftButton, {}, echoAt);
        QCOMPARE(picture->scale(), fitted);
        QVERIFY(view.isFileOpen());
        // With an interval of 1 ms and a wait of 5, the next double click can no longer belong to
        // the click that opened the picture, so the same gesture now zooms.
        QApplication::setDoubleClickInterval(1);
        QTest::qWait(5);
        QTest::mouseDClick(picture, Qt::LeftButton, {}, picture->rect().center());
        QVERIFY(picture->scale() > fitted);

        // Back in the folder, the keys go on from the row the picture was opened from.
        QTest::keyClick(view.findChild<PublicImageGalleryScreen*>(), Qt::Key_Escape);
        QVERIFY(!view.isFileOpen());
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(view.findChild<PublicImageGalleryScreen*>() && view.isFileOpen());
        QTest::keyClick(view.findChild<PublicImageGalleryScreen*>(), Qt::Key_Escape);
        // Row 0 is Docs, so the key opens a folder this time. Key_Enter is the keypad's key;
        // Key_Return was tried above.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return tableNames(view.table()) == QStringList({ "2024" }); }));
    }

    void theGalleryStepsAndStopsAtTheEnds()
    {
        QList<PublicGalleryImage> images;
        for (int i = 0; i < 12; ++i)
            images.append(PublicGalleryImage { QStringLiteral("img%1.png").arg(i), QStringLiteral("A/img%1.png").arg(i) });
        QStringList asked;
        const PublicImageGalleryScreen::Loader loader = [&asked](QString path) {
            asked.append(path);
            return galleryNoBytes();
        };
        // Index 2 is the third picture, hence "3 / 12". The empty downloader leaves the gallery
        // without a download button. Three Left keys from index 2 go to 1, then to 0, and then
        // stay.
        PublicImageGalleryScreen gallery(images, 2, loader, {});
        QCOMPARE(gallery.counterText(), QStringLiteral("3 / 12"));
        QVERIFY(!gallery.findChild<QWidget*>(QStringLiteral("public-gallery-download")));
        QTest::keyClick(&gallery, Qt::Key_Left);
        QTest::keyClick(&gallery, Qt::Key_Left);
        QTest::keyClick(&gallery, Qt::Key_Left);
        QCOMPARE(gallery.index(), 0);
        // A start index of 40 is brought back to 11, the last of 12, and Right has nowhere to go
        // from there. The loader gives no bytes, so the error widget appears, and the failed
        // picture is still asked for once.
        PublicImageGalleryScreen late(images, 40, loader, {});
        QCOMPARE(late.counterText(), QStringLiteral("12 / 12"));
        QTest::keyClick(&late, Qt::Key_Right);
        QCOMPARE(late.index(), 11);
        QVERIFY(waitUntil([&] { return late.findChild<QWidget*>(QStringLiteral("public-gallery-error")) != nullptr; }));
        QCOMPARE(asked.count(QStringLiteral("A/img11.png")), 1);
        QSignalSpy closed(&late, &PublicImageGalleryScreen::closed);
        QTest::keyClick(&late, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
    }

    // The visitor drags or swipes the pictures: past a fifth of the width the neighbour
    // slides in, short of it the picture springs back, and nothing goes past either end.
    void theGalleryPagesByDragAndSwipe_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("travel");
        QTest::addColumn<int>("expected");
        // The pager is 1000 wide, so a fifth of it is 200: gestures of 250 and 300 pass the
        // threshold, 100 and 150 do not. Starting at 0 or 11, a long gesture outward must change
        // nothing, and the drag of -2000 must move one picture, not two.
        QTest::newRow("drag left past the threshold") << "drag" << 0 << -300 << 1;
        QTest::newRow("drag left short of it") << "drag" << 0 << -150 << 0;
        QTest::newRow("drag right") << "drag" << 5 << 300 << 4;
        QTest::newRow("drag before the first") << "drag" << 0 << 400 << 0;
        QTest::newRow("drag past the last") << "drag" << 11 << -400 << 11;
        QTest::newRow("drag across two widths moves one") << "drag" << 3 << -2000 << 4;
        QTest::newRow("touchpad swipe") << "swipe" << 0 << -250 << 1;
        QTest::newRow("short touchpad swipe") << "swipe" << 4 << 100 << 4;
        QTest::newRow("touchpad swipe past the last") << "swipe" << 11 << -250 << 11;
    }

    void theGalleryPagesByDragAndSwipe()
    {
        QFETCH(QString, gesture);
        QFETCH(int, start);
        QFETCH(int, travel);
        QFETCH(int, expected);
        QList<PublicGalleryImage> images;
        for (int i = 0; i < 12; ++i)
            images.append(PublicGalleryImage { QStringLiteral("img%1.png").arg(i), QStringLiteral("A/img%1.png").arg(i) });
        QStringList asked;
        const QByteArray picture = smallPng();
        const PublicImageGalleryScreen::Loader loader = [&asked, picture](QString path) {
            asked.append(path);
            return galleryBytes(picture);
        };
        PublicImageGalleryScreen gallery(images, start, loader, {});
        gallery.resize(1000, 600);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        GalleryPager* pager = gallery.pager();
        // The travels in the data rows are worked out for this width; another one would move the
        // threshold.
        QCOMPARE(pager->width(), 1000);
        // The picture fits its box, so the viewer leaves the gesture to the pager.
        QVERIFY(waitUntil([&] { return qobject_cast<ImageViewer*>(pager->page(start)) != nullptr; }));
        const QPoint middle = pager->rect().center();
        if (gesture == QLatin1String("drag"))
            dragAcross(pager, middle, travel);
        else
            swipeAcross(pager, middle, travel);
        // The index changes as the gesture ends, while the slide may still be running. position()
        // follows the slide and reaches the same number once it is over.
        QCOMPARE(gallery.index(), expected);
        QCOMPARE(gallery.counterText(), QStringLiteral("%1 / 12").arg(expected + 1));
        QVERIFY(waitUntil([&] { return !pager->isSliding(); }));
        QCOMPARE(pager->position(), qreal(expected));
        QVERIFY(pager->page(expected)->isVisible());
        QCOMPARE(pager->page(expected)->geometry(), pager->rect());
        // Which pictures get loaded besides the one shown is left open; what must hold is that no
        // path is asked for twice.
        for (const QString& path : asked)
            QCOMPARE(asked.count(path), 1);
    }

    // The arrows slide as a drag does; held down they step one picture after another;
    // coming back shows the picture already fetched; leaving ends the slide at once.
    void theArrowsSlideAndLeavingStopsTheSlide()
    {
        QList<PublicGalleryImage> images;
        for (int i = 0; i < 5; ++i)
            images.append(PublicGalleryImage { QStringLiteral("img%1.png").arg(i), QStringLiteral("img%1.png").arg(i) });
        QStringList asked;
        const QByteArray picture = smallPng();
        const PublicImageGalleryScreen::Loader loader = [&asked, picture](QString path) {
            asked.append(path);
            return galleryBytes(picture);
        };
        PublicImageGalleryScreen gallery(images, 0, loader, {});
        gallery.resize(800, 500);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        GalleryPager* pager = gallery.pager();
        QTest::keyClick(&gallery, Qt::Key_Right);
        QCOMPARE(gallery.index(), 1);
        QVERIFY(pager->isSliding());
        QVERIFY(waitUntil([&] { return !pager->isSliding(); }));
        QCOMPARE(pager->position(), 1.0);

        // One press and two auto-repeats, marked by the last argument, as a held key sends them:
        // from index 1 the gallery goes to 2, 3 and 4 without waiting for the slides.
        QTest::keyPress(&gallery, Qt::Key_Right);
        for (int held = 0; held < 2; ++held) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(&gallery, &repeat);
        }
        QTest::keyRelease(&gallery, Qt::Key_Right);
        QCOMPARE(gallery.index(), 4);
        QVERIFY(waitUntil([&] { return !pager->isSliding(); }));
        QCOMPARE(pager->position(), 4.0);

        QTest::keyClick(&gallery, Qt::Key_Left);
        QTest::keyClick(&gallery, Qt::Key_Left);
        QVERIFY(waitUntil([&] { return !pager->isSliding(); }));
        QCOMPARE(asked.count(QStringLiteral("img3.png")), 1);
        QCOMPARE(asked.count(QStringLiteral("img2.png")), 1);

        QSignalSpy closed(&gallery, &PublicImageGalleryScreen::closed);
        // Escape comes while the slide from 2 to 1 is running. The position must then be 1 at once
        // and not stay between two pictures.
        QTest::keyClick(&gallery, Qt::Key_Left);
        QVERIFY(pager->isSliding());
        QTest::keyClick(&gallery, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!pager->isSliding());
        QCOMPARE(pager->position(), 1.0);
    }

    // The gallery takes the folder's place on the share page: each picture, wide or tall,
    // lies whole inside the window at the usual sizes and after the window shrinks.
    void theGalleryPictureLiesWholeInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("1000x700") << QSize(1000, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }

    void theGalleryPictureLiesWholeInsideTheWindow()
    {
        QFETCH(QSize, windowSize);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        const QList<std::pair<QString, QSize>> pictures { { QStringLiteral("a-large.png"), QSize(1600, 1200) },
            { QStringLiteral("b-photo.png"), QSize(1200, 800) }, { QStringLiteral("c-haute.png"), QSize(600, 1200) } };
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        for (const auto& [name, size] : pictures) {
            const QByteArray png = pngOf(size);
            link.children[QString()].append(pictureEntry(name, png));
            link.files.insert(name, png);
        }
        QWidget window;
        // wholeInWindow captures this by reference, so the new value set before the later resize
        // becomes the size it expects.
        QSize asked = windowSize;
        window.resize(asked);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new PublicShareConsumerPage(fixture.context(), FakePublicLinks::folderToken, &window);
        layout->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(waitUntil([&] { return page->findChild<PublicFolderView*>() != nullptr; }));
        auto* view = page->findChild<PublicFolderView*>();
        const int row = int(tableNames(view->table()).indexOf(pictures.first().first));
        QVERIFY(row >= 0);
        Q_EMIT view->table()->cellClicked(row, 0);
        auto* gallery = window.findChild<PublicImageGalleryScreen*>();
        QVERIFY(gallery);

        // Returns an empty text when the picture lies as it should and otherwise the reason, so a
        // failing QCOMPARE prints what went wrong with its numbers.
        const auto wholeInWindow = [&](int index) {
            ImageViewer* picture = nullptr;
            if (!waitUntil([&] {
                    // Cleared at each poll, so a viewer that was found earlier and has since slid
                    // away is not kept. Several pages may hold a visible viewer; x = 0 inside the
                    // pager singles out the page in place.
                    picture = nullptr;
                    for (ImageViewer* viewer : gallery->findChildren<ImageViewer*>()) {
                        if (viewer->isVisible() && viewer->hasPicture() && rectIn(viewer, gallery->pager()).x() == 0)
                            picture = viewer;
                    }
                    return picture != nullptr && !gallery->pager()->isSliding();
                }))
                return QStringLiteral("no picture shown");
            const QRect box = rectIn(picture, &window);
            // A minimum size from inside would grow the window past what was asked.
            if (window.size() != asked)
                return QStringLiteral("window grown to %1x%2").arg(window.width()).arg(window.height());
            if (!window.rect().contains(box))
                return QStringLiteral("box %1,%2 %3x%4 outside the window %5x%6")
                    .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                    .arg(window.width()).arg(window.height());
            // The natural size times the scale is what gets drawn: 1600 x 1200 at 0.5 is 800 x
            // 600. Half a pixel is allowed for rounding.
            const QSizeF drawn = QSizeF(pictures.at(index).second) * picture->scale();
            if (drawn.width() > box.width() + 0.5 || drawn.height() > box.height() + 0.5)
                return QStringLiteral("picture %1x%2 larger than its box %3x%4")
                    .arg(drawn.width()).arg(drawn.height()).arg(box.width()).arg(box.height());
            return QString();
        };
        for (int index = 0; index < pictures.size(); ++index) {
            if (index > 0)
                QTest::keyClick(gallery, Qt::Key_Right);
            QCOMPARE(gallery->index(), index);
            QCOMPARE(wholeInWindow(index), QString());
        }
        // 1000 x 700 becomes 800 x 520, and 1440 x 900 becomes 1240 x 720. The gallery still shows
        // the last picture, the tall one, for which the lost height matters most.
        asked = windowSize - QSize(200, 180);
        window.resize(asked);
        // Gives the resize time to reach the layouts. The picture is already shown, so the wait
        // inside wholeInWindow could end before the new geometry is in place.
        QTest::qWait(50);
        QCOMPARE(wholeInWindow(int(pictures.size()) - 1), QString());
        QTest::keyClick(gallery, Qt::Key_Escape);
        QVERIFY(view->table()->isVisible());
    }

    // A download from the gallery brings its snackbar to the window's top right corner,
    // the next one 80 pixels lower; back in the folder they keep those slots.
    void theGallerySnackbarsStandInTheCorner()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        FakePublicLinks::Link& folder = fixture.links.links[FakePublicLinks::folderToken];
        const QByteArray picture = smallPng();
        folder.children[QString()].append(QJsonObject { { "name", "vue.png" }, { "type", "file" },
            { "sizeBytes", picture.size() }, { "mimeType", "image/png" } });
        folder.files.insert("vue.png", picture);
        const PublicPagesContext context = fixture.context();
        PublicFolderCubit cubit(*fixture.remote, context.save, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        QWidget window;
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new PublicFolderView(context, cubit, &window);
        layout->addWidget(view);
        korvane::test::ManualTimerSource timers;
        KorvaToast* toasts = KorvaToast::of(&window);
        // The toasts run on the test's own timer source, which nothing here advances, and appear
        // without animation. Their places can thus be read as soon as they are shown.
        toasts->setTimerSource(&timers);
        toasts->setAnimationsEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int row = -1;
        for (int index = 0; index < view->shownEntries().size(); ++index) {
            if (view->shownEntries().at(index).name == QStringLiteral("vue.png"))
                row = index;
        }
        Q_EMIT view->table()->cellClicked(row, 0);
        auto* gallery = window.findChild<PublicImageGalleryScreen*>();
        QVERIFY(gallery && gallery->isVisible());
        gallery->findChild<QAbstractButton*>(QStringLiteral("public-gallery-download"))->click();
        QVERIFY(waitUntil([&] { return toasts->active().size() == 1; }));
        AppSnackbar::info(gallery, QStringLiteral("Deuxième message"));
        const auto placed = [&] {
            QList<int> tops;
            for (ToastView* toast : toasts->active()) {
                tops.append(toast->cardGeometry().top());
                // QRect::right() is left + width - 1, hence the + 1 to get the true edge: in a
                // window 1000 wide it must be 1000 - kEdgeOffset. The list of tops compared below
                // also fixes the number of toasts at two, and their order.
                if (toast->cardGeometry().right() + 1 != window.width() - ToastView::kEdgeOffset)
                    return false;
            }
            return tops == QList<int> { ToastView::kEdgeOffset, ToastView::kEdgeOffset + ToastView::kSlotPitch };
        };
        QVERIFY(placed());
        QCOMPARE(toasts->active().first()->spec().message, QStringLiteral("Téléchargement lancé"));

        QTest::keyClick(gallery, Qt::Key_Escape);
        QVERIFY(view->table()->isVisible());
        QVERIFY(placed());
    }

    // The application's one cache: a second page of the same link shows the picture
    // without asking again; another link with the same path gets its own picture; a file
    // listed with another size is fetched anew.
    void thumbnailsAreKeptAcrossPagesOfOneLinkOnly()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        // "PNGBYTES" and "AUTRES!!" are both 8 bytes long and listed under one path, so nothing
        // but the link's token tells the two files apart.
        const QJsonObject picture { { "name", "p.png" }, { "type", "file" }, { "sizeBytes", 8 },
            { "mimeType", "image/png" } };
        FakePublicLinks::Link& first = fixture.links.links[FakePublicLinks::folderToken];
        first.children[QString()].append(picture);
        first.files.insert("p.png", "PNGBYTES");
        const QString otherToken = QStringLiteral("OtherFolderTok001");
        FakePublicLinks::Link other = first;
        other.files.insert("p.png", "AUTRES!!");
        fixture.links.links.insert(otherToken, other);
        // context() creates fixture.thumbnails, so the reference on the next line has to come
        // after it.
        const PublicPagesContext context = fixture.context();
        PublicThumbnailCache& cache = *fixture.thumbnails;
        const auto contentRequests = [&] { return fixture.service.requestsTo("GET", "/api/v1/public/:token/content").size(); };
        // request() gives the bytes if they are held and otherwise nothing, starting a fetch if
        // none is running. Polling with it adds no request while the page's own fetch is on its
        // way, as the count of 1 below confirms.
        const auto cached = [&](const QString& token) { return cache.request(token, QStringLiteral("p.png"), std::nullopt, 8); };

        // The page is destroyed at the end of each turn, so on the second visit the picture has to
        // come from the shared cache and not from a view that was kept.
        for (int visit = 0; visit < 2; ++visit) {
            PublicShareConsumerPage page(context, FakePublicLinks::folderToken);
            page.show();
            QVERIFY(waitUntil([&] { return page.findChild<PublicFolderView*>() != nullptr; }));
            QVERIFY(waitUntil([&] { return cached(FakePublicLinks::folderToken).has_value(); }));
        }
        QCOMPARE(contentRequests(), 1);
        {
            PublicShareConsumerPage page(context, otherToken);
            page.show();
            QVERIFY(waitUntil([&] { return cached(otherToken).has_value(); }));
        }
        QCOMPARE(contentRequests(), 2);
        QCOMPARE(cached(otherToken), std::optional<QByteArray>("AUTRES!!"));
        QCOMPARE(cached(FakePublicLinks::folderToken), std::optional<QByteArray>("PNGBYTES"));

        QSignalSpy ready(&cache, &PublicThumbnailCache::ready);
        // Size 9 instead of 8 disagrees with what is held, so the old bytes are not given back and
        // a third request goes out.
        QVERIFY(!cache.request(FakePublicLinks::folderToken, QStringLiteral("p.png"), std::nullopt, 9));
        QVERIFY(ready.wait());
        QCOMPARE(contentRequests(), 3);
    }

    // One fetch per path, files of unknown or large size never fetched, the 129th
    // picture drops the first, and a failed fetch is asked again later.
    void thumbnailsAreBoundedAndRetried()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        fixture.links.links[FakePublicLinks::folderToken].files.insert("p.png", "PNGBYTES");
        PublicThumbnailCache cache(*fixture.remote);
        const QString token = FakePublicLinks::folderToken;
        // An unknown size, zero, and one byte over the limit are turned down before anything is
        // entered, so count() stays 0.
        for (const std::optional<qint64> size : { std::optional<qint64>(), std::optional<qint64>(0),
                 std::optional<qint64>(PublicThumbnailCache::kMaxFileBytes + 1) })
            QVERIFY(!cache.request(token, QStringLiteral("gros.png"), std::nullopt, size));
        QCOMPARE(cache.count(), 0);

        QSignalSpy ready(&cache, &PublicThumbnailCache::ready);
        // The second call finds the first still running and joins it: one request reaches the
        // service, as the check after ready shows.
        QVERIFY(!cache.request(token, QStringLiteral("p.png"), std::nullopt, 8));
        QVERIFY(!cache.request(token, QStringLiteral("p.png"), std::nullopt, 8));
        QVERIFY(ready.wait());
        QCOMPARE(cache.request(token, QStringLiteral("p.png"), std::nullopt, 8), std::optional<QByteArray>("PNGBYTES"));
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/public/:token/content").size(), 1);

        // An entry exists from the moment it is asked for. When the fetch fails the entry is
        // removed, so the next request starts afresh instead of finding a lasting empty result.
        const QString missing = PublicThumbnailCache::keyOf(token, QStringLiteral("absent.png"));
        cache.request(token, QStringLiteral("absent.png"), std::nullopt, 8);
        QVERIFY(waitUntil([&] { return !cache.contains(missing); }));
        cache.request(token, QStringLiteral("absent.png"), std::nullopt, 8);
        QVERIFY(cache.contains(missing));

        // Entries still being fetched already count towards the limit. p.png and absent.png are
        // the oldest and go first, then img-0: the 129 names asked for here leave img-1 to
        // img-128, which is 128 entries.
        for (int i = 0; i < PublicThumbnailCache::kMaxEntries + 1; ++i)
            cache.request(token, QStringLiteral("img-%1.png").arg(i), std::nullopt, 8);
        QCOMPARE(cache.count(), PublicThumbnailCache::kMaxEntries);
        QVERIFY(!cache.contains(PublicThumbnailCache::keyOf(token, QStringLiteral("img-0.png"))));
        QVERIFY(cache.contains(PublicThumbnailCache::keyOf(token, QStringLiteral("img-1.png"))));
        QVERIFY(cache.contains(PublicThumbnailCache::keyOf(token, QStringLiteral("img-128.png"))));
    }

    // The pictures are decoded on worker threads, each once, however often the listing is
    // drawn again meanwhile (a search typed and cleared, the grid and back), and shown
    // in the table and the grid.
    void thumbnailsDecodeBesideTheWindowOncePerPicture()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        const QList<QByteArray> pictures { pngOf(QSize(40, 30)), pngOf(QSize(1600, 900)), pngOf(QSize(30, 400)) };
        link.children[QString()] = QJsonArray {};
        for (int i = 0; i < pictures.size(); ++i) {
            const QString name = QStringLiteral("photo-%1.png").arg(i);
            link.children[QString()].append(pictureEntry(name, pictures.at(i)));
            link.files.insert(name, pictures.at(i));
        }
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        GatedDecoder decoding;
        PublicFolderView view(fixture.context(), cubit);
        // Set before show(), since showing the view is what starts the thumbnails; a decoding
        // begun earlier would miss the gate.
        view.thumbnailPictures()->setDecoder(decoding.decoder());
        view.resize(900, 600);
        view.show();
        QVERIFY(waitUntil([&] { return decoding.waiting == 2; }));
        QLineEdit* search = view.findChild<QLineEdit*>(QStringLiteral("share-folder-search"));
        // Draws the listing again several times while decodings are held. The text "photo" matches
        // all three names, so no row leaves, and a picture handed to the decoder a second time
        // would show in the counts.
        search->setText(QStringLiteral("photo"));
        view.setGridMode(true);
        search->clear();
        view.setGridMode(false);
        for (int i = 0; i < pictures.size(); ++i) {
            // Waits until the bytes of all three pictures have arrived, so that the icon still
            // missing below is due to the held decoding and not to a slow fetch.
            QVERIFY(waitUntil([&] { return fixture.thumbnails->request(FakePublicLinks::folderToken,
                QStringLiteral("photo-%1.png").arg(i), std::nullopt, pictures.at(i).size()).has_value(); }));
        }
        QCoreApplication::processEvents();
        QVERIFY(!rowShowsPicture(view, QStringLiteral("photo-0.png"), pictures.at(0).size()));

        decoding.open();
        for (int i = 0; i < pictures.size(); ++i) {
            QVERIFY2(waitUntil([&] {
                return rowShowsPicture(view, QStringLiteral("photo-%1.png").arg(i), pictures.at(i).size());
            }), qPrintable(QString::number(i)));
            QCOMPARE(decoding.callsFor(pictures.at(i)), 1);
        }
        QCOMPARE(decoding.onUiThread.load(), 0);
        // Row 0 comes from a picture of 40 x 30, smaller than the thumbnail, and still gets the
        // full square: small pictures are scaled up too.
        QCOMPARE(view.table()->item(0, 0)->icon().availableSizes().value(0),
            QSize(PublicThumbnailPictures::kSide, PublicThumbnailPictures::kSide));
    }

    // A decoding that ends once its folder is no longer shown, or once the view is gone,
    // reaches nothing; back in the folder, the picture is decoded again and shown.
    void aFolderNoLongerShownGetsNothingLate_data()
    {
        QTest::addColumn<bool>("closeTheView");
        QTest::newRow("another folder shown") << false;
        QTest::newRow("view closed") << true;
    }

    void aFolderNoLongerShownGetsNothingLate()
    {
        QFETCH(bool, closeTheView);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        const QByteArray png = pngOf(QSize(64, 64));
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        link.children[QString()].prepend(pictureEntry(QStringLiteral("a.png"), png));
        link.files.insert(QStringLiteral("a.png"), png);
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        GatedDecoder decoding;
        auto view = std::make_unique<PublicFolderView>(fixture.context(), cubit);
        // Obtained from the view, so it must not be used after view.reset(). The closing case
        // returns before the lines that read it.
        PublicThumbnailPictures* pictures = view->thumbnailPictures();
        pictures->setDecoder(decoding.decoder());
        QSignalSpy decoded(pictures, &PublicThumbnailPictures::decoded);
        view->show();
        QVERIFY(waitUntil([&] { return decoding.waiting == 1; }));
        const QString key = PublicThumbnailCache::keyOf(FakePublicLinks::folderToken, QStringLiteral("a.png"))
            + QStringLiteral("#%1").arg(png.size());
        QVERIFY(pictures->isDecoding(key));

        if (closeTheView) {
            // The view goes while its decoding is held. Draining the pool and then running the
            // event loop brings a late result into the test, where touching the destroyed view
            // would show.
            view.reset();
            decoding.open();
            PublicThumbnailPictures::pool().waitForDone();
            QCoreApplication::processEvents();
            QCOMPARE(decoding.totalCalls(), 1);
            return;
        }
        // Leaves for Docs while a.png is held at the gate. The decoding still runs to its end, but
        // its result must raise no signal and must not be kept. isDecoding has to turn false all
        // the same, or the picture could not be tried again.
        korvane::test::runTask(cubit.enterFolder(QStringLiteral("Docs")));
        decoding.open();
        QVERIFY(waitUntil([&] { return !pictures->isDecoding(key); }));
        QCOMPARE(decoded.size(), 0);
        QVERIFY(pictures->cached(key).isNull());
        korvane::test::runTask(cubit.navigateToDepth(0));
        QVERIFY(waitUntil([&] { return rowShowsPicture(*view, QStringLiteral("a.png"), png.size()); }));
        // One decoding whose result was dropped, and one after the return to the root.
        QCOMPARE(decoding.totalCalls(), 2);
    }

    // A picture opened in the file viewer or the gallery is decoded beside the window,
    // the loading state showing meanwhile, then shown; a viewer or a gallery closed while
    // it decodes gets nothing.
    void openedPicturesDecodeBesideTheWindow_data()
    {
        QTest::addColumn<bool>("gallery");
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("file viewer") << false << false;
        QTest::newRow("file viewer closed") << false << true;
        QTest::newRow("gallery") << true << false;
        QTest::newRow("gallery closed") << true << true;
    }

    void openedPicturesDecodeBesideTheWindow()
    {
        QFETCH(bool, gallery);
        QFETCH(bool, closeFirst);
        ViewFixture fixture;
        QVERIFY(fixture.start());
        const QByteArray png = pngOf(QSize(1600, 900));
        fixture.links.links[FakePublicLinks::folderToken].files.insert(QStringLiteral("a.png"), png);
        PublicConsumerRemoteDatasource* remote = fixture.remote.get();
        GatedDecoder decoding;
        std::unique_ptr<QWidget> shown;
        if (gallery) {
            // The gallery and the file viewer go through the same steps: each takes a loader and
            // the gated decoder, then is handled as a plain QWidget. The decoder is set before
            // show(), so the first decoding already stops at the gate.
            auto screen = std::make_unique<PublicImageGalleryScreen>(
                QList<PublicGalleryImage> { { QStringLiteral("a.png"), QStringLiteral("a.png") } }, 0,
                [remote](QString path) { return remote->downloadContent(FakePublicLinks::folderToken, {}, path); },
                PublicImageGalleryScreen::Downloader {});
            screen->setDecoder(decoding.whole());
            shown = std::move(screen);
        } else {
            auto viewer = std::make_unique<PublicFileViewer>(QStringLiteral("a.png"), QStringLiteral("image/png"),
                png.size(), [remote] {
                    return remote->downloadContent(FakePublicLinks::folderToken, {}, QStringLiteral("a.png"));
                });
            viewer->setDecoder(decoding.whole());
            shown = std::move(viewer);
        }
        shown->resize(800, 500);
        shown->show();
        QVERIFY(waitUntil([&] { return decoding.waiting == 1; }));
        QCoreApplication::processEvents();
        QVERIFY(!shown->findChild<ImageViewer*>());
        if (gallery)
            QVERIFY(showsPlain(shown.get(), QStringLiteral("Chargement…")));
        else
            QVERIFY(shown->findChild<QWidget*>(QStringLiteral("viewer-spinner")));

        if (closeFirst) {
            // The single call counted below shows that the decoding had really begun when the
            // widget was destroyed, so the case tested is a late result and not a load that never
            // started.
            shown.reset();
            decoding.open();
            PublicThumbnailPictures::pool().waitForDone();
            QCoreApplication::processEvents();
            QCOMPARE(decoding.totalCalls(), 1);
            return;
        }
        decoding.open();
        QVERIFY(waitUntil([&] {
            const auto* image = shown->findChild<ImageViewer*>();
            return image && image->hasPicture() && image->isVisible();
        }));
        QCOMPARE(decoding.callsFor(png), 1);
        QCOMPARE(decoding.onUiThread.load(), 0);
    }

    // Sliding on while pictures decode shows only the picture slid to: the result of the
    // one left behind is dropped, those passed on the way are not decoded, and a picture
    // slid back to is decoded again from the bytes already fetched.
    void slidingOnShowsOnlyTheLastPicture()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        QList<PublicGalleryImage> images;
        QList<QByteArray> pictures;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            // Widths of 200 to 203 make the four files differ, which callsFor needs to count them
            // apart.
            pictures.append(pngOf(QSize(200 + i, 100)));
            fixture.links.links[FakePublicLinks::folderToken].files.insert(name, pictures.last());
            images.append(PublicGalleryImage { name, name });
        }
        PublicConsumerRemoteDatasource* remote = fixture.remote.get();
        QStringList asked;
        GatedDecoder decoding;
        // Notes each path before its download, which separates fetches from decodings: a picture
        // may be decoded twice while its path appears once.
        PublicImageGalleryScreen gallery(images, 0, [remote, &asked](QString path) {
            asked.append(path);
            return remote->downloadContent(FakePublicLinks::folderToken, {}, path);
        }, {});
        gallery.setDecoder(decoding.whole());
        gallery.resize(800, 500);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        GalleryPager* pager = gallery.pager();
        QVERIFY(waitUntil([&] { return decoding.waiting == 1; }));
        // Three steps taken while picture 0 is held at the gate. Once the slide has ended, the two
        // decodings waiting there are those of pictures 0 and 3.
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(&gallery, Qt::Key_Right);
        QCOMPARE(gallery.index(), 3);
        QVERIFY(waitUntil([&] { return !pager->isSliding() && decoding.waiting == 2; }));

        decoding.open();
        QVERIFY(waitUntil([&] {
            const auto* image = qobject_cast<ImageViewer*>(pager->page(3));
            return image && image->hasPicture();
        }));
        // Lets the decoding of picture 0 finish as well and delivers its result, so the pages
        // checked next have had their chance to change.
        PublicThumbnailPictures::pool().waitForDone();
        QCoreApplication::processEvents();
        for (int index = 0; index < 3; ++index)
            QVERIFY2(!qobject_cast<ImageViewer*>(pager->page(index)), qPrintable(QString::number(index)));
        QCOMPARE(decoding.callsFor(pictures.at(1)), 0);
        QCOMPARE(decoding.callsFor(pictures.at(2)), 0);

        for (int step = 0; step < 3; ++step)
            QTest::keyClick(&gallery, Qt::Key_Left);
        QVERIFY(waitUntil([&] {
            const auto* image = qobject_cast<ImageViewer*>(pager->page(0));
            return image && image->hasPicture() && image->isVisible();
        }));
        // The first result was dropped when the gallery moved on, so coming back needs a second
        // decoding, while the bytes are still held and the path is not asked for again.
        QCOMPARE(decoding.callsFor(pictures.at(0)), 2);
        for (const QString& path : std::as_const(asked))
            QCOMPARE(asked.count(path), 1);
        QCOMPARE(decoding.onUiThread.load(), 0);
    }

    // The decoder: a square that covers the picture at the size asked, never a picture
    // that would take too much memory to decode or to scale.
    void thumbnailDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        // Covering the square brings the shorter side to 96: 1600 x 900 becomes about 171 x 96 and
        // 90 x 1400 about 96 x 1493. Both stay small enough to scale, and the result is the same
        // square whatever the shape.
        QTest::newRow("small picture") << pngOf(QSize(40, 30)) << true;
        QTest::newRow("wide picture") << pngOf(QSize(1600, 900)) << true;
        QTest::newRow("tall picture") << pngOf(QSize(90, 1400)) << true;
        QTest::newRow("one pixel") << pngOf(QSize(1, 1)) << true;
        // Covering the square would scale it to 96 x 384000.
        QTest::newRow("sliver") << pngOf(QSize(1, 4000)) << false;
        // A binary greymap header that announces 400 million pixels, followed by 64 bytes. The
        // size can be read from the header, before memory for the pixels is set aside.
        QTest::newRow("announces 20000 x 20000") << QByteArray("P5\n20000 20000\n255\n") + QByteArray(64, 'x') << false;
        QTest::newRow("not a picture") << QByteArray("PNGBYTES") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void thumbnailDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        const QImage image = decodePublicThumbnail(bytes, PublicThumbnailPictures::kSide);
        QCOMPARE(!image.isNull(), decoded);
        if (decoded)
            QCOMPARE(image.size(), QSize(PublicThumbnailPictures::kSide, PublicThumbnailPictures::kSide));
    }

    // A folder of more pictures than the cache keeps asks only for those in sight (and
    // half a screen around), each once, and for the others as they are scrolled to; one
    // that could not be had is asked again by a new listing, not by a scroll.
    void aLargeFolderAsksForThePicturesInSight()
    {
        ViewFixture fixture;
        QVERIFY(fixture.start());
        const QByteArray png = pngOf(QSize(8, 8));
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        link.children[QString()] = QJsonArray {};
        // Twice the cache's limit, 256 pictures. If all were asked for at once, the early ones
        // would be pushed out and fetched again on the way back up.
        const int count = PublicThumbnailCache::kMaxEntries * 2;
        for (int i = 0; i < count; ++i) {
            // Padded to three digits, img-000 to img-255, so the order by name is the order by
            // number and the last name stands at the bottom.
            const QString name = QStringLiteral("img-%1.png").arg(i, 3, 10, QLatin1Char('0'));
            link.children[QString()].append(pictureEntry(name, png));
            link.files.insert(name, png);
        }
        // One picture the service cannot give.
        const QString missing = QStringLiteral("img-001.png");
        // Taken out of the files but left in the listing, so the view asks for it and the fetch
        // fails.
        link.files.remove(missing);
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicFolderView view(fixture.context(), cubit);
        view.resize(900, 700);
        view.show();
        const auto askedFor = [&](const QString& path) {
            int times = 0;
            for (const auto& request : fixture.service.requestsTo("GET", "/api/v1/public/:token/content"))
                times += request.queryItem("path") == path ? 1 : 0;
            return times;
        };
        const auto asked = [&] {
            QSet<QString> paths;
            for (const auto& request : fixture.service.requestsTo("GET", "/api/v1/public/:token/content"))
                paths.insert(request.queryItem("path"));
            paths.remove(missing);
            return paths;
        };
        QVERIFY(waitUntil([&] { return rowShowsPicture(view, QStringLiteral("img-000.png"), png.size()); }));
        // The pictures have equal bytes, so the cache's total tells how many arrived: 20 paths
        // asked for must give 20 times png.size(). With the failed entry gone as well, nothing is
        // still on its way.
        QVERIFY(waitUntil([&] { return fixture.thumbnails->bytes() == asked().size() * png.size()
                && !fixture.thumbnails->contains(PublicThumbnailCache::keyOf(FakePublicLinks::folderToken, missing)); }));
        const QSet<QString> first = asked();
        QVERIFY2(first.size() < 40, qPrintable(QString::number(first.size())));
        QVERIFY(!first.contains(QStringLiteral("img-%1.png").arg(count - 1)));

        // Jumps straight to the end, so the rows passed over need no picture. The distinct paths
        // stay under 80, twice the bound set for one place in the list.
        view.table()->verticalScrollBar()->setValue(view.table()->verticalScrollBar()->maximum());
        const QString last = QStringLiteral("img-%1.png").arg(count - 1);
        QVERIFY(waitUntil([&] { return rowShowsPicture(view, last, png.size()); }));
        QVERIFY(waitUntil([&] { return fixture.thumbnails->bytes() == asked().size() * png.size(); }));
        QVERIFY(asked().size() < 80);
        // Each picture was asked for once: nothing was pushed out and fetched again.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/public/:token/content").size(), asked().size() + 1);

        // Back at the top, the picture that could not be had is not asked again; a new
        // listing (a search typed) asks again.
        view.table()->verticalScrollBar()->setValue(0);
        // No event can be waited for when nothing should happen, so a fixed pause gives an
        // unwanted request time to go out.
        QTest::qWait(50);
        QVERIFY(rowShowsPicture(view, QStringLiteral("img-000.png"), png.size()));
        QCOMPARE(askedFor(missing), 1);
        // The text "img" matches each name, so the rows stay the same; the second request comes
        // from the new listing itself.
        view.findChild<QLineEdit*>(QStringLiteral("share-folder-search"))->setText(QStringLiteral("img"));
        QVERIFY(waitUntil([&] { return askedFor(missing) == 2; }));
    }
};

KORVANE_TEST(PublicFolderViewTest)

#include "public_folder_view_test.moc"
