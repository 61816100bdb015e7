/*
 * Checks that a selection of drive items is fetched as one zip and stored under a sensible, unused
 * name in the archives folder. A local HTTP service plays the server: each test asks the
 * downloader for an archive, then inspects both the files on disk and the query the service
 * received. The service, client and datasource live for the whole run, while every test or data
 * row gets its own folder, so exact folder listings can be compared. The clock is fixed, which
 * makes names built from the time predictable.
 */
#include "core/common/clock.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/application/selection_zip_downloader.h"
#include "platform_adapter/fake_platform_paths.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using korvane::test::FakeResponse;
using korvane::test::FakeService;
using korvane::test::RecordedRequest;

namespace {

DriveItem zipItem(const QString& id, const QString& name)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = name;
    return item;
}

// An unreadable file gives an empty array, which differs from the expected archive bytes, so the
// comparison fails instead of passing unnoticed.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SelectionZipTest : public QObject {
    Q_OBJECT
    static inline const QString kZipRoute = QStringLiteral("/api/v1/drives/:d/zip");
    QTemporaryDir m_dir;
    FakeService m_service;
    ManualClock m_clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    // Each of these is built on references to the ones before it. Members are destroyed in reverse
    // order, so the downloader goes before the datasource, and the datasource before the client.
    std::unique_ptr<HttpClient> m_client;
    std::unique_ptr<FilesRemoteDatasource> m_remote;
    std::unique_ptr<FakePlatformPaths> m_paths;
    std::unique_ptr<SelectionZipDownloader> m_zips;

    QStringList archives() const
    {
        // Hidden files are listed as well, since a leftover partial file or a name starting with a
        // dot would otherwise escape the checks.
        return QDir(m_zips->archivesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        HttpClientOptions options;
        options.baseUrl = m_service.baseUrl();
        m_client = std::make_unique<HttpClient>(options);
        m_remote = std::make_unique<FilesRemoteDatasource>(*m_client, m_clock);
    }

    void init()
    {
        // One folder per test function and data row, with blanks turned into hyphens: the "dot
        // dot" row ends in "-dot-dot". A shared folder would make later rows collide with earlier
        // archives and receive numbered names.
        const QString root = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
            + QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        m_paths = std::make_unique<FakePlatformPaths>(m_dir.filePath(root));
        m_zips = std::make_unique<SelectionZipDownloader>(*m_remote, *m_paths, m_clock);
        // Registered again before each test because the failure test replaces this route with an
        // error, and the service is shared.
        m_service.on("GET", kZipRoute, FakeResponse::raw(200, "PK-archive", "application/zip"));
    }

    // Each download of the same selection gets its own file; none is overwritten.
    void sameSelectionTwiceGetsNumberedNames()
    {
        const QList<DriveItem> items { zipItem(QStringLiteral("a"), QStringLiteral("Rapport final.pdf")) };
        const QString folder = QFileInfo(m_zips->archivesFolder()).absoluteFilePath();
        // The first download takes the plain name, with .pdf replaced by .zip. The next two find
        // it taken and count up from (1).
        QCOMPARE(test::runTask(m_zips->download(QStringLiteral("d1"), items)),
            QDir(folder).filePath(QStringLiteral("Rapport final.zip")));
        QCOMPARE(QFileInfo(test::runTask(m_zips->download(QStringLiteral("d1"), items))).fileName(),
            QStringLiteral("Rapport final (1).zip"));
        QCOMPARE(QFileInfo(test::runTask(m_zips->download(QStringLiteral("d1"), items))).fileName(),
            QStringLiteral("Rapport final (2).zip"));
        // In name order the numbered files come first, because a space sorts before a dot.
        QCOMPARE(archives(),
            QStringList({ QStringLiteral("Rapport final (1).zip"), QStringLiteral("Rapport final (2).zip"),
                QStringLiteral("Rapport final.zip") }));
        // Reading every file back shows that the later downloads left the earlier ones intact and
        // that no reserved name stayed empty.
        for (const QString& name : archives())
            QCOMPARE(readAll(QDir(folder).filePath(name)), QByteArray("PK-archive"));
        // The service receives the bare name, without extension or number; numbering is purely a
        // local matter.
        QCOMPARE(m_service.lastRequest().queryItem(QStringLiteral("name")), QStringLiteral("Rapport final"));
        QCOMPARE(m_service.lastRequest().queryItem(QStringLiteral("items")), QStringLiteral("a"));
    }

    void severalItemsAreNamedAfterTheMoment()
    {
        const QString path = test::runTask(m_zips->download(QStringLiteral("d1"),
            { zipItem(QStringLiteral("a"), QStringLiteral("x.txt")),
                zipItem(QStringLiteral("b"), QStringLiteral("y")) }));
        // With more than one item no single name fits, so the fixed clock's seconds since the
        // epoch are used: 1800000000.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("selection-1800000000.zip"));
        QCOMPARE(m_service.lastRequest().queryItem(QStringLiteral("items")), QStringLiteral("a,b"));
    }

    // A name from the service never leads out of the archives folder, nor hides.
    void hostileNamesStayOneSegmentInTheArchivesFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The last path segment is kept, then its final extension replaced: evil.desktop.pdf
        // becomes evil.desktop.zip, and the folders before it vanish.
        QTest::newRow("parent path") << QStringLiteral("../../.config/autostart/evil.desktop.pdf")
                                     << QStringLiteral("evil.desktop.zip");
        // Backslashes count as separators on every platform, not just on Windows.
        QTest::newRow("windows path") << QStringLiteral("..\\..\\Startup\\x.pdf") << QStringLiteral("x.zip");
        // Once dots are stripped nothing is left, so a fixed name takes over; an empty one would
        // give the hidden file ".zip".
        QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("archive.zip");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("archive.zip");
        // U+202E reverses the display of what follows and could disguise an extension; it is
        // dropped along with the newline and tab.
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\u202e.pdf") << QStringLiteral("abc.zip");
        // The length is passed explicitly, as the text would otherwise end at the NUL and the row
        // would test just "a".
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.pdf", 7) << QStringLiteral("ab.zip");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd.zip");
        QTest::newRow("folder part") << QStringLiteral("a/b") << QStringLiteral("b.zip");
        // Windows reserves CON even when an extension follows, so the name gets an underscore in
        // front.
        QTest::newRow("device name") << QStringLiteral("CON.pdf") << QStringLiteral("_CON.zip");
        QTest::newRow("trailing dot and space") << QStringLiteral("rapport. ") << QStringLiteral("rapport.zip");
        QTest::newRow("refused characters") << QStringLiteral("a<b>c:d|e?.pdf") << QStringLiteral("a_b_c_d_e_.zip");
        // 255 bytes to a file name, three a character in Chinese.
        QTest::newRow("long name in Chinese") << QString(200, QChar(0x6587)) + ".pdf" << QString(80, QChar(0x6587)) + ".zip";
        // Two bytes each: 150 characters are 300 bytes, cut to 120 characters or 240 bytes.
        // Counting characters instead of bytes would let this name through uncut.
        QTest::newRow("300 bytes of accents") << QString(150, QChar(0xE9)) << QString(120, QChar(0xE9)) + ".zip";
    }
    void hostileNamesStayOneSegmentInTheArchivesFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path
            = test::runTask(m_zips->download(QStringLiteral("d1"), { zipItem(QStringLiteral("a"), name) }));
        // The folder is compared in canonical form, with links resolved, so the returned path must
        // really lie there.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_zips->archivesFolder()).canonicalFilePath());
        QCOMPARE(QFileInfo(path).fileName(), file);
        QCOMPARE(archives(), QStringList { file });
    }

    // A failed download leaves neither the reserved name nor the partial file.
    void aFailedDownloadLeavesNothing()
    {
        m_service.on("GET", kZipRoute, FakeResponse::error(500, QStringLiteral("boom")));
        QVERIFY_THROWS_EXCEPTION(Failure,
            test::runTask(
                m_zips->download(QStringLiteral("d1"), { zipItem(QStringLiteral("a"), QStringLiteral("r.pdf")) })));
        QVERIFY(archives().isEmpty());
    }

    void anEmptySelectionFailsWithoutARequest()
    {
        // The service is shared and remembers requests from earlier tests, so the count is
        // compared with its value beforehand rather than with zero.
        const qsizetype before = m_service.requestsTo("GET", kZipRoute).size();
        try {
            test::runTask(m_zips->download(QStringLiteral("d1"), {}));
            QFAIL("no failure");
        } catch (const ValidationFailure& failure) {
            QCOMPARE(failure.message(), QStringLiteral("Selection vide."));
        }
        QCOMPARE(m_service.requestsTo("GET", kZipRoute).size(), before);
    }
};

KORVANE_TEST(SelectionZipTest)
#include "selection_zip_test.moc"
