#include "core/common/file_name_bytes.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/domain/archive_listing.h"
#include "features/sharing/presentation/archive_viewer.h"
#include "features/sharing/presentation/image_viewer.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/public_pages_context.h"
#include "features/sharing/presentation/public_thumbnail_pictures.h"
#include "features/sharing/presentation/recipient_components.h"
#include "features/sharing/presentation/text_viewer.h"
#include "public_fixture.h"
#include "support/file_open_probe.h"
#include "support/test_registry.h"

#include <archive.h>
#include <archive_entry.h>

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QHelpEvent>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThreadPool>
#include <QToolTip>
#include <QTreeWidget>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::FileOpenProbe;
using korvane::test::PublicFixture;
using korvane::test::waitUntil;

namespace {

// Names that would read the probe if a tooltip took them as rich text.
QStringList hostileNames(const FileOpenProbe& probe)
{
    return {
        QStringLiteral("<img src=\"%1\">").arg(probe.path()),
        QStringLiteral("<img src=\"%1\">rapport.pdf").arg(probe.entityPath()),
    };
}

const QLabel* shownTooltip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    }
    return nullptr;
}

// The tooltip asked at a point shows the text as typed, as plain text, and read nothing.
bool tooltipIsPlain(QWidget* target, QPoint at, const QString& text, FileOpenProbe& probe)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &help);
    const QLabel* tip = shownTooltip();
    // Break opportunities (U+200B) let a long name wrap within the screen; they show nothing.
    const bool plain = tip && tip->textFormat() == Qt::PlainText && QString(tip->text()).remove(QChar(0x200B)) == text;
    if (!plain)
        qWarning() << "tooltip shown:" << (tip ? tip->text() : QStringLiteral("none"));
    QToolTip::hideText();
    return plain && !probe.opened();
}

QByteArray zipWithEntry(const QString& name)
{
    QByteArray buffer(1 << 16, '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    struct archive_entry* entry = archive_entry_new();
    const QByteArray path = name.toUtf8();
    archive_entry_set_pathname(entry, path.constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, 2);
    archive_write_header(writer, entry);
    archive_write_data(writer, "ok", 2);
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.truncate(qsizetype(used));
    return buffer;
}

// One gzip member of the bytes, as libarchive writes it.
QByteArray gzipMember(const QByteArray& bytes)
{
    QByteArray buffer(bytes.size() / 100 + (1 << 16), '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_raw(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.constData(), size_t(bytes.size()));
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.truncate(qsizetype(used));
    return buffer;
}

// A TAR header (ustar) for a file of the given size.
QByteArray tarHeader(const QByteArray& name, qint64 size)
{
    QByteArray header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(108, 7, "0000000");
    header.replace(116, 7, "0000000");
    header.replace(124, 11, QByteArray::number(size, 8).rightJustified(11, '0'));
    header.replace(136, 11, "00000000000");
    header[156] = '0';
    header.replace(257, 6, QByteArray("ustar\0", 6));
    header.replace(263, 2, "00");
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    header.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
    return header;
}

// A small .tar.gz that inflates to gigabytes: a first file of 4 GiB of zeros (as
// gzip members of 1 MiB each) comes before the file that would follow it.
QByteArray compressedBomb(int mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray member = gzipMember(zeros);
    QByteArray bomb = gzipMember(tarHeader("zeros.bin", qint64(4) << 30));
    bomb.reserve(bomb.size() + member.size() * mebibytes);
    for (int i = 0; i < mebibytes; ++i)
        bomb += member;
    return bomb;
}

QByteArray svgReaching(const QString& path)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"8\" height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"%1\"/></svg>")
        .arg(path)
        .toUtf8();
}

} // namespace

// Names and files from a shared link or another user: tooltips show names as typed and
// read nothing, pictures never reach outside themselves, and an archive that inflates
// without end is cut in bounded work, off the window's thread.
class HostileFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ThemeApplier::apply(*qApp, AppTheme::light());
        setArchiveListingModulePath(QStringLiteral(KORVANE_ARCHIVE_LISTING_MODULE_PATH));
    }

    // The gallery's bar shows a picture's name as it reads, cut with "…" at its width,
    // whole in the tooltip.
    void galleryTitleReadsAsTheName()
    {
        const QString name = QString(300, QLatin1Char('p')) + QStringLiteral("\u202Egnp.exe");
        const PublicImageGalleryScreen::Loader loader = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        PublicImageGalleryScreen gallery({ PublicGalleryImage { name, QStringLiteral("A/x.png") } }, 0, loader, {});
        gallery.resize(800, 600);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QLabel* title = nullptr;
        for (QLabel* label : gallery.findChildren<QLabel*>()) {
            if (label->toolTip().contains(QStringLiteral("ppp")))
                title = label;
        }
        QVERIFY(title);
        QVERIFY(waitUntil(
            [&] { return title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width(); }));
        QVERIFY(title->text().endsWith(QChar(0x2026)));
        QVERIFY(!title->text().contains(QChar(0x202E)));
        QCOMPARE(title->toolTip().remove(QChar(0x200B)), displayName(name));
    }

    void sharingTooltipsShowNamesAsTyped()
    {
        FileOpenProbe probe;
        QVERIFY(probe.isWatching());
        for (const QString& name : hostileNames(probe)) {
            // Another user's name on an avatar of the facepile (an explicit tooltip call).
            RecipientFacepile facepile;
            facepile.setEntries({ FacepileEntry { name, false } });
            facepile.show();
            QVERIFY(tooltipIsPlain(&facepile, QPoint(10, 16), name, probe));

            // The staged recipients' summary (a widget's own tooltip).
            StagedRecipientsBar bar;
            bar.setEntries({ FacepileEntry { name, false } }, false);
            bar.resize(400, 40);
            bar.show();
            auto* summary = bar.findChild<QWidget*>(QStringLiteral("stagedSummary"));
            QVERIFY(tooltipIsPlain(summary, QPoint(2, 2), name, probe));

            // A file name inside a shared archive (an item of a tree).
            ArchiveViewer archive(zipWithEntry(name), QStringLiteral("lot.zip"));
            archive.resize(500, 300);
            archive.show();
            QVERIFY(waitUntil([&] { return !archive.isListing(); }));
            auto* entries = archive.findChild<QTreeWidget*>(QStringLiteral("archive-entries"));
            QVERIFY(entries);
            QTRY_VERIFY(entries->isVisible() && entries->viewport()->width() > 100);
            const QRect row = entries->visualRect(entries->model()->index(0, 0));
            QVERIFY(tooltipIsPlain(entries->viewport(), row.center(), name, probe));

            // The title of a link in a shared Markdown file (a link inside a text document).
            TextViewer markdown(QStringLiteral("[lien](https://exemple.invalid '%1')").arg(name), true);
            markdown.resize(500, 200);
            markdown.show();
            QTextEdit* edit = markdown.view();
            QTextCursor link(markdown.document());
            link.setPosition(2);
            QVERIFY(link.charFormat().isAnchor());
            QVERIFY(tooltipIsPlain(edit->viewport(), edit->cursorRect(link).center(), name, probe));
        }
    }

    // A public folder whose entries carry hostile names, in the grid of tiles.
    void publicFolderTilesShowNamesAsTyped()
    {
        FileOpenProbe probe;
        PublicFixture fixture;
        QVERIFY(fixture.start());
        const QStringList names = hostileNames(probe);
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        link.children[QString()] = QJsonArray {};
        for (const QString& name : names)
            link.children[QString()].append(QJsonObject { { "name", name }, { "type", "file" }, { "sizeBytes", 3 } });
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicThumbnailCache thumbnails(*fixture.remote);
        PublicPagesContext context { .datasource = fixture.remote.get(), .clock = &fixture.clock,
            .thumbnails = &thumbnails };
        PublicFolderView view(context, cubit);
        view.resize(1000, 700);
        view.setGridMode(true);
        view.show();
        QListWidget* grid = view.grid();
        QCOMPARE(grid->count(), names.size());
        for (int i = 0; i < grid->count(); ++i) {
            const QString name = grid->item(i)->text();
            QVERIFY(names.contains(name));
            QVERIFY(tooltipIsPlain(grid->viewport(), grid->visualItemRect(grid->item(i)).center(), name, probe));
        }
    }

    // A shared Markdown file's pictures are not read, wherever they point.
    void markdownPicturesReadNothing()
    {
        FileOpenProbe probe;
        TextViewer markdown(QStringLiteral("![a](%1)\n\n![b](file://%1)").arg(probe.path()), true);
        markdown.resize(400, 300);
        markdown.show();
        QVERIFY(markdown.document()->size().isValid());
        QVERIFY(QTest::qWaitForWindowExposed(&markdown));
        markdown.grab();
        QVERIFY(!probe.opened());
    }

    // Content that decodes as SVG, whatever name and type it comes with, is drawn only
    // when it reaches nothing outside itself: in the file viewer and the gallery (both
    // draw with the image viewer) and in the public folder's thumbnails.
    void svgReachingOutsideIsNeverDrawn()
    {
        FileOpenProbe probe;
        const QByteArray hostile = svgReaching(probe.path());
        QVERIFY(ImageViewer::decode(hostile).isNull());
        QVERIFY(ImageViewer::decode(QByteArray("<!-- photo.png -->") + hostile).isNull());
        QVERIFY(!probe.opened());
        QVERIFY(!ImageViewer::decode(svgReaching(QStringLiteral("#soi"))).isNull());

        PublicFixture fixture;
        QVERIFY(fixture.start());
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        link.children[QString()] = QJsonArray { QJsonObject {
            { "name", "photo.png" }, { "type", "file" }, { "sizeBytes", hostile.size() }, { "mimeType", "image/png" } } };
        link.files.insert(QStringLiteral("photo.png"), hostile);
        PublicFolderCubit cubit(*fixture.remote, {}, fixture.clock);
        korvane::test::runTask(cubit.open(FakePublicLinks::folderToken));
        PublicThumbnailCache thumbnails(*fixture.remote);
        PublicPagesContext context { .datasource = fixture.remote.get(), .clock = &fixture.clock,
            .thumbnails = &thumbnails };
        PublicFolderView view(context, cubit);
        view.show();
        QSignalSpy fetched(&thumbnails, &PublicThumbnailCache::ready);
        QVERIFY(fetched.wait());
        QVERIFY(thumbnails.request(FakePublicLinks::folderToken, QStringLiteral("photo.png"), std::nullopt,
            hostile.size()));
        // The thumbnail is decoded on a worker thread: wait for it before looking.
        QVERIFY(waitUntil([&] { return !view.thumbnailPictures()->isDecoding(PublicThumbnailCache::keyOf(
            FakePublicLinks::folderToken, QStringLiteral("photo.png")) + QStringLiteral("#%1").arg(hostile.size())); }));
        PublicThumbnailPictures::pool().waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!probe.opened());
    }

    // The bomb: listing stops at the byte budget, as a cut listing, rather than inflating
    // gigabytes; the entry read before it does not make it a readable archive.
    void compressedBombIsCutAtTheBudget()
    {
        const QByteArray bomb = compressedBomb(64);
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        const std::optional<ArchiveListing> listing = listArchive(
            bomb, PublicArchiveFormat::gzippedTar, ArchiveListingLimits { .maxInflatedBytes = 8 * 1024 * 1024 });
        QVERIFY(listing);
        QVERIFY(listing->cut);

        std::atomic_bool stop = true;
        const std::optional<ArchiveListing> stopped
            = listArchive(bomb, PublicArchiveFormat::gzippedTar, ArchiveListingLimits {}, &stop);
        QVERIFY(stopped && stopped->cut);
    }

    // In the viewer the reading runs beside the window, which keeps answering, and the
    // cut listing shows the viewer's error.
    void theViewerListsBesideTheWindow()
    {
        ArchiveViewer viewer(compressedBomb(300), QStringLiteral("sauvegarde.tar.gz"));
        viewer.resize(500, 300);
        viewer.show();
        // Built without waiting: the spinner shows until the worker answers.
        QVERIFY(viewer.isListing());
        QVERIFY(viewer.findChild<QWidget*>(QStringLiteral("archive-listing")));
        QSignalSpy listed(&viewer, &ArchiveViewer::listed);
        QVERIFY(listed.wait(30000));
        const auto* note = viewer.findChild<QLabel*>(QStringLiteral("archive-note"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("Archive illisible."));
        QVERIFY(!viewer.findChild<QTreeWidget*>());
    }

    // Without its reader module (a broken installation) an archive lists nothing, and the
    // viewer says so rather than blame the archive; never a library found elsewhere.
    void aMissingReaderModuleIsSaidSo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/libkorvane_archive_listing.so");
        QTest::newRow("relative name, never searched for") << QStringLiteral("libkorvane_archive_listing.so");
        QTest::newRow("not a library") << QStringLiteral("garbage");
    }

    void aMissingReaderModuleIsSaidSo()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == QLatin1String("garbage")) {
            path = dir.filePath(QStringLiteral("libkorvane_archive_listing.so"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an ELF file");
        }
        setArchiveListingModulePath(path);
        const auto restore = qScopeGuard([] { setArchiveListingModulePath(QStringLiteral(KORVANE_ARCHIVE_LISTING_MODULE_PATH)); });
        QVERIFY(!archiveListingAvailable());
        QVERIFY(!listArchive(zipWithEntry(QStringLiteral("a.txt")), PublicArchiveFormat::zip));
        ArchiveViewer viewer(zipWithEntry(QStringLiteral("a.txt")), QStringLiteral("lot.zip"));
        QSignalSpy listed(&viewer, &ArchiveViewer::listed);
        QVERIFY(listed.wait(30000));
        const auto* note = viewer.findChild<QLabel*>(QStringLiteral("archive-note"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("La lecture des archives n'est pas disponible dans cette installation."));
    }
};

KORVANE_TEST(HostileFilesTest)

#include "hostile_files_test.moc"
