/*
 * Downloads items with hostile ids and names through the whole download manager and checks where
 * the bytes land. A data table gives the item id, the name and the file name expected in the cache
 * folder; each row gets a fresh fixture, then the task row, the file and everything under the
 * temporary folder are compared. A last test asks the naming code for two pairs that plain joining
 * would confuse. A file name is an id segment, two underscores and a cleaned name.
 */
#include "download_fixture.h"
#include "features/download/domain/cache_file_names.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Expected segment for an id that may not appear as it is: an underscore and 64 lower-case hex
// digits, so 65 ASCII characters whatever the length of the id.
QString hashedSegment(const QString& id)
{
    return QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Ids and names from the service name files of the cache: whatever they hold, the file
// lies directly in the cache folder under one harmless name.
class CacheNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostileIdsAndNames_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        const QString longStem(300, QLatin1Char('a'));
        QTest::newRow("plain") << "0f3a-77"
                               << "Budget 2026.xlsx"
                               << "0f3a-77__Budget 2026.xlsx";
        QTest::newRow("empty name") << "i1"
                                    << ""
                                    << "i1__unnamed_file";
        QTest::newRow("dot dot") << "i1"
                                 << ".."
                                 << "i1__unnamed_file";
        QTest::newRow("folder part") << "i1"
                                     << "a/b.txt"
                                     << "i1__b.txt";
        // Backslashes must count as separators wherever the test runs, so the part after the last
        // one is kept.
        QTest::newRow("climbing name") << "i1"
                                       << "..\\..\\..\\evil.exe"
                                       << "i1__evil.exe";
        QTest::newRow("name ending in a separator") << "i1"
                                                    << "docs/"
                                                    << "i1__unnamed_file";
        QTest::newRow("refused characters") << "i1"
                                            << "a<b>c:d\"e|f?g*h.txt"
                                            << "i1__a_b_c_d_e_f_g_h.txt";
        QTest::newRow("absolute") << "i1"
                                  << "/etc/x"
                                  << "i1__x";
        // The explicit length of 7 UTF-16 units carries the NUL into the string; without it
        // fromUtf16 would stop after the a.
        QTest::newRow("NUL") << "i1" << QString::fromUtf16(u"a\0b.txt", 7) << "i1__ab.txt";
        // Windows reserves con even with an extension, hence one more underscore: i1__ and then
        // _con.txt.
        QTest::newRow("device name") << "i1"
                                     << "con.txt"
                                     << "i1___con.txt";
        QTest::newRow("control characters") << "i1" << QStringLiteral("a\nb\tc\x7f.txt") << "i1__abc.txt";
        // U+202E makes the text after it display right to left, so this .exe would read as
        // factureexe.pdf.
        QTest::newRow("bidi override") << "i1" << QStringLiteral("facture\u202Efdp.exe") << "i1__facturefdp.exe";
        QTest::newRow("trailing dots and spaces") << "i1"
                                                  << "notes. . ."
                                                  << "i1__notes";
        QTest::newRow("only dots") << "i1"
                                   << "...."
                                   << "i1__unnamed_file";
        QTest::newRow("decomposed accents")
            << "i1" << QStringLiteral("e\u0301te\u0301.txt") << QStringLiteral("i1__\u00e9t\u00e9.txt");
        // The stem is cut, not the extension: 116 letters and .pdf make 120 characters after the
        // id segment.
        QTest::newRow("long name keeps its extension") << "i1" << longStem + ".pdf"
                                                       << "i1__" + QString(116, QLatin1Char('a')) + ".pdf";
        // A file name holds 255 bytes: three a character in Chinese, four an emoji.
        QTest::newRow("long name in Chinese") << "i1" << QString(200, QChar(0x6587)) + ".pdf"
                                              << "i1__" + QString(58, QChar(0x6587)) + ".pdf";
        // 44 emoji of four bytes and .txt make exactly 180 bytes; the Chinese row stops at 58
        // because 59 x 3 + 4 would be 181. Behind a hashed id that gives 65 + 2 + 180 = 247 bytes,
        // and 252 with .part added, still under 255.
        QTest::newRow("long name of emoji") << "i1" << QString(QStringLiteral("\U0001F600")).repeated(100) + ".txt"
                                            << "i1__" + QString(QStringLiteral("\U0001F600")).repeated(44) + ".txt";
        QTest::newRow("id climbing") << "../../etc"
                                     << "passwd" << hashedSegment("../../etc") + "__passwd";
        QTest::newRow("id with separator") << "a/b"
                                           << "x" << hashedSegment("a/b") + "__x";
        QTest::newRow("id with underscores") << "a__b"
                                             << "c" << hashedSegment("a__b") + "__c";
        // Where file names ignore case, ABC and abc would meet, so an id in upper case is hashed
        // too.
        QTest::newRow("id in upper case") << "ABC"
                                          << "c" << hashedSegment("ABC") + "__c";
        QTest::newRow("id too long") << QString(65, QLatin1Char('a')) << "c"
                                     << hashedSegment(QString(65, QLatin1Char('a'))) + "__c";
    }

    void hostileIdsAndNames()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        DownloadFixture f;
        QVERIFY(f.start());
        f.serve("contenu", "\"v1\"");

        const QString taskId = f.download(itemId, name);

        const DownloadTaskRow task = f.task(taskId);
        QCOMPARE(task.state, QStringLiteral("done"));
        const QFileInfo cached(task.targetPath);
        QCOMPARE(cached.fileName(), fileName);
        QCOMPARE(cached.absolutePath(), QFileInfo(f.cacheFolder()).absoluteFilePath());
        QCOMPARE(readFile(task.targetPath), QByteArray("contenu"));
        // The service is still asked for the raw id; the hash takes its place in the file name
        // alone.
        QCOMPARE(f.contentRequests().first().params.value(QStringLiteral("i")), itemId);
        // Nothing was written anywhere else.
        QStringList written;
        // The scan starts at the temporary folder, so a leftover .part or a file beside the cache
        // folder would show up in the list.
        QDirIterator files(f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.contains(QStringLiteral("korvane_files.sqlite")))
                written << path;
        }
        QCOMPARE(written, QStringList { task.targetPath });
    }

    // Two items whose segments would meet without the escaping never share a file.
    void distinctItemsNeverShareAFile()
    {
        // Joined as they stand, both pairs would give a__b__c; hashing the first id, which holds
        // the two underscores, keeps them apart.
        const CachePaths first
            = CacheFileNames::pathsFor(QStringLiteral("/c"), QStringLiteral("a__b"), QStringLiteral("c"));
        const CachePaths second
            = CacheFileNames::pathsFor(QStringLiteral("/c"), QStringLiteral("a"), QStringLiteral("b__c"));
        QVERIFY(first.finalPath != second.finalPath);
    }
};

KORVANE_TEST(CacheNamesTest)

#include "cache_names_test.moc"
