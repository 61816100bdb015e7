/*
 * Checks how a shared file is classified from its name and optional MIME type, and how an
 * archive's files are listed from its bytes. The archives are built in memory by writeArchive
 * through libarchive, handed to listArchive, and compared as plain names through namesOf, so no
 * sample file is needed on disk. The listing code sits in a separate module, whose path
 * initTestCase sets before the test functions run.
 */
#include "features/sharing/domain/archive_listing.h"
#include "features/sharing/domain/public_file_kind.h"
#include "public_test_types.h"
#include "support/test_registry.h"

#include <archive.h>
#include <archive_entry.h>

#include <QTest>

using namespace korvane;

Q_DECLARE_METATYPE(korvane::PublicViewerKind)


namespace {

// An archive written by libarchive: entries ending with "/" are folders.
QByteArray writeArchive(PublicArchiveFormat format, const QStringList& entries)
{
    // The buffer has a fixed 1 MiB: libarchive fails when it is full rather than growing it. The
    // tests write a few short entries, far below that.
    QByteArray buffer(1 << 20, '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    if (format == PublicArchiveFormat::zip) {
        archive_write_set_format_zip(writer);
    } else {
        // Both tar formats share these headers. Gzip is a filter around the finished tar stream,
        // so it is added for gzippedTar alone.
        archive_write_set_format_pax_restricted(writer);
        if (format == PublicArchiveFormat::gzippedTar)
            archive_write_add_filter_gzip(writer);
    }
    // libarchive keeps both pointers and updates used as it writes, so the buffer must not be
    // resized or reallocated before the writer is closed.
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    for (const QString& name : entries) {
        struct archive_entry* entry = archive_entry_new();
        const QByteArray path = name.toUtf8();
        archive_entry_set_pathname(entry, path.constData());
        const bool folder = name.endsWith(QLatin1Char('/'));
        // The content is derived from the path, which makes sizes predictable: "A.txt" gives 11
        // bytes of prefix plus 5 of name, 16 in all. A folder has no content and so a size of 0.
        const QByteArray content = folder ? QByteArray() : "contenu de " + path;
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size has to be known before the header is written, because tar stores it ahead of
        // the data.
        archive_entry_set_size(entry, content.size());
        archive_write_header(writer, entry);
        if (!content.isEmpty())
            archive_write_data(writer, content.constData(), size_t(content.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the compressor and writes the trailing records, among them the ZIP central
    // directory, so used is final only from here on.
    archive_write_close(writer);
    archive_write_free(writer);
    // Drops the unused zero bytes, so the reader sees the exact end of the archive.
    buffer.truncate(qsizetype(used));
    return buffer;
}

// Keeps the listing's own order, so comparing the result also checks how the files were sorted.
QStringList namesOf(const ArchiveListing& listing)
{
    QStringList names;
    for (const ArchiveListingEntry& entry : listing.files)
        names.append(entry.name);
    return names;
}

} // namespace

// Which viewer a shared file gets, and the archive listing it shows.
class PublicViewerLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The reader is a module beside the application; the tests' program is elsewhere.
    void initTestCase() { setArchiveListingModulePath(QStringLiteral(KORVANE_ARCHIVE_LISTING_MODULE_PATH)); }

    void kindIsResolved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("mime");
        QTest::addColumn<PublicViewerKind>("kind");
        // An absent type is a different case from application/octet-stream, which is present but
        // generic; both leave the decision to the extension.
        const std::optional<QString> none;
        const auto mime = [](const char* t) { return std::optional<QString>(QString::fromLatin1(t)); };
        QTest::newRow("md over octet-stream") << "report.md" << mime("application/octet-stream") << PublicViewerKind::markdown;
        // The name has no extension, so the type alone decides, and its upper case must not
        // matter.
        QTest::newRow("markdown type") << "x" << mime("TEXT/MARKDOWN") << PublicViewerKind::markdown;
        QTest::newRow("txt without type") << "notes.txt" << none << PublicViewerKind::text;
        // A specific type wins over an extension that says nothing useful.
        QTest::newRow("zip type on a .bin") << "data.bin" << mime("application/zip") << PublicViewerKind::archive;
        QTest::newRow("gzip type") << "file.gz" << mime("application/gzip") << PublicViewerKind::archive;
        QTest::newRow("svg") << "logo" << mime("image/svg+xml") << PublicViewerKind::image;
        QTest::newRow("office") << "lettre.docx"
                                << mime("application/vnd.openxmlformats-officedocument.wordprocessingml.document")
                                << PublicViewerKind::fallback;
        QTest::newRow("pdf by extension") << "a.PDF" << none << PublicViewerKind::pdf;
        QTest::newRow("tgz by name") << "b.tgz" << mime("application/octet-stream") << PublicViewerKind::archive;
        QTest::newRow("video by type") << "clip" << mime("video/mp4") << PublicViewerKind::video;
        QTest::newRow("audio by extension") << "son.flac" << none << PublicViewerKind::audio;
        QTest::newRow("image by extension") << "photo.HEIC" << none << PublicViewerKind::image;
        QTest::newRow("unknown") << "programme.exe" << none << PublicViewerKind::fallback;
        // Nothing follows the last dot, so there is no extension to go by, even though the name
        // reads "archive".
        QTest::newRow("dot at the end") << "archive." << none << PublicViewerKind::fallback;
    }

    void kindIsResolved()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, mime);
        QFETCH(PublicViewerKind, kind);
        QCOMPARE(resolvePublicViewerKind(name, mime), kind);
    }

    void labelsAndFamilies()
    {
        // Only the part after the last dot counts, whatever its case: "rapport.final.PDF" is a
        // PDF.
        QCOMPARE(publicTypeLabel(QStringLiteral("rapport.final.PDF"), std::nullopt), QStringLiteral("PDF"));
        QCOMPARE(publicFileFamily(QStringLiteral("rapport.final.PDF"), std::nullopt), PublicFileFamily::pdf);
        QCOMPARE(publicTypeLabel(QStringLiteral("notes"), std::nullopt), QStringLiteral("Fichier"));
        // The label names just the last suffix, GZ, while the family still recognises an archive.
        QCOMPARE(publicTypeLabel(QStringLiteral("archive.tar.gz"), std::nullopt), QStringLiteral("Fichier GZ"));
        QCOMPARE(publicFileFamily(QStringLiteral("archive.tar.gz"), std::nullopt), PublicFileFamily::archive);
        // When type and extension disagree, image/png beats .pdf for the label and the family
        // alike.
        QCOMPARE(publicTypeLabel(QStringLiteral("photo.pdf"), QStringLiteral("image/png")), QStringLiteral("Image"));
        QCOMPARE(publicFileFamily(QStringLiteral("photo.pdf"), QStringLiteral("image/png")), PublicFileFamily::image);
        QVERIFY(isGalleryImage(QStringLiteral("a.webp"), std::nullopt));
        QVERIFY(!isGalleryImage(QStringLiteral("a.txt"), QStringLiteral("text/plain")));
    }

    void archivesAreListedFromTheirHeaders_data()
    {
        // The format travels as an int and is cast back in the test, so the enum needs no
        // meta-type declaration here.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("zip") << int(PublicArchiveFormat::zip) << "data.bin";
        QTest::newRow("tar") << int(PublicArchiveFormat::tar) << "lot.tar";
        QTest::newRow("tar.gz") << int(PublicArchiveFormat::gzippedTar) << "backup.TAR.GZ";
    }

    // The bytes are written in the row's format but read in the one derived from the name, so the
    // two must agree: "backup.TAR.GZ" has to resolve to gzippedTar, and "data.bin" to zip.
    void archivesAreListedFromTheirHeaders()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        const QByteArray bytes
            = writeArchive(PublicArchiveFormat(format), { "b.txt", "dir/", "A.txt", "dir/c.txt", "été.txt" });
        const std::optional<ArchiveListing> listing = listArchive(bytes, publicArchiveFormatOf(name));
        QVERIFY(listing);
        // The "dir/" entry is left out, while the file inside it keeps its full path. Order goes
        // by name, not by position in the archive: b.txt was written first and comes second.
        QCOMPARE(namesOf(*listing), QStringList({ "A.txt", "b.txt", "dir/c.txt", "été.txt" }));
        QCOMPARE(listing->files.first().sizeBytes, qint64(QByteArray("contenu de A.txt").size()));
    }

    void unreadableAndCappedArchives()
    {
        const QByteArray tgz = writeArchive(PublicArchiveFormat::gzippedTar, { "a.txt" });
        // A plain .gz is read as ZIP, and is not one.
        QVERIFY(!listArchive(tgz, publicArchiveFormatOf(QStringLiteral("file.gz"))));
        QVERIFY(!listArchive(QByteArray("pas une archive"), PublicArchiveFormat::zip));
        // Empty input gives no listing at all, unlike the readable archive of folders below, which
        // gives an empty one.
        QVERIFY(!listArchive(QByteArray(), PublicArchiveFormat::tar));
        // A ZIP is read from its central directory only: one without it would have to be
        // inflated entry by entry to be listed, and is not read at all.
        const QByteArray zip = writeArchive(PublicArchiveFormat::zip, { "a.txt" });
        // The whole archive must list first, so that the failure after the cut can only come from
        // the missing directory.
        QVERIFY(listArchive(zip, PublicArchiveFormat::zip));
        // These bytes open a central directory record; cutting at the first one leaves the local
        // headers and their data.
        QVERIFY(!listArchive(zip.left(zip.indexOf("PK\x01\x02")), PublicArchiveFormat::zip));
        const std::optional<ArchiveListing> folders
            = listArchive(writeArchive(PublicArchiveFormat::zip, { "a/", "a/b/" }), PublicArchiveFormat::zip);
        QVERIFY(folders && folders->files.isEmpty() && !folders->truncated);
        // Four files against a limit of 3: the first three are kept and truncated reports that
        // more were there.
        const std::optional<ArchiveListing> capped = listArchive(
            writeArchive(PublicArchiveFormat::zip, { "1", "2", "3", "4" }), PublicArchiveFormat::zip, ArchiveListingLimits { 3 });
        QVERIFY(capped && capped->truncated);
        QCOMPARE(capped->files.size(), 3);
    }
};

KORVANE_TEST(PublicViewerLogicTest)

#include "public_viewer_logic_test.moc"
