/*
 * Runs coroutine calls of the public link holders and the download store against a fixture's local
 * service, then checks the resulting state, the requests sent and the files on disk. Each test
 * that uses the service builds its own fixture, starts it, adjusts the link data if needed and
 * only then opens a link, so the holder sees the adjusted answer. runTask drives each call to its
 * end, after which the holder's state is read through is and as. SaveInto joins holders to the
 * store and points saving at a temporary folder.
 */
#include "features/sharing/application/public_consumer_cubit.h"
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "public_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;
using korvane::test::PublicFixture;
using korvane::test::runTask;

namespace {

// A file that cannot be opened gives a null string, so a missing file fails the comparison with
// its expected text instead of stopping the test here.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A holder's saving function writing into the test's own folder.
struct SaveInto {
    // Left empty by the tests that never save; the ones that download set it to a path under a
    // temporary directory.
    QString folder;
    QCoro::Task<QString> operator()(QString name, PublicDownloadFill fill) const
    {
        return savePublicDownloadIn(folder, std::move(name), std::move(fill));
    }
};

// The text is taken by value so the coroutine owns its bytes, whatever happens to the caller's
// argument. The co_return is what makes this a coroutine.
QCoro::Task<> writeText(QIODevice* sink, QByteArray text)
{
    sink->write(text);
    co_return;
}

// Stands for a transfer cut midway: some bytes reach the sink, then the task fails. The co_return
// after the throw is never reached, but it makes the function a coroutine, so the exception
// travels in the task and surfaces where it is awaited, not at the plain call.
QCoro::Task<> failAfterWriting(QIODevice* sink)
{
    sink->write("partial");
    throw NetworkFailure(QStringLiteral("coupure"));
    co_return;
}

QStringList namesOf(const QList<PublicFolderEntry>& entries)
{
    QStringList names;
    for (const PublicFolderEntry& entry : entries)
        names.append(entry.name);
    return names;
}

// Size and date stay unset unless given. An unset size is not a size of 0, and the sorting rows
// depend on that difference.
PublicFolderEntry entry(const QString& name, bool folder, std::optional<qint64> size = {},
    std::optional<QDateTime> modified = {})
{
    PublicFolderEntry e;
    e.name = name;
    e.isFolder = folder;
    e.sizeBytes = size;
    e.modifiedAt = modified;
    return e;
}

} // namespace

// Makes the sort order known to Qt's meta-type system, which carries the values from addColumn to
// QFETCH. The macro has to stand at global scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(korvane::PublicFolderSort)

// The share page's holder, the landing page's holder and the store of downloads,
// against the loopback service.
class PublicHoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this function first, then runs the test of the same name once for each row.
    void openRoutesByTheServiceState_data()
    {
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<QString>("expected"); // state, then message or link state
        // Holds both an old expiry and the password flag, so every row built on it also shows
        // which one wins. With a state, the state decides: "ready" still opens the file. Without
        // one, the expiry is looked at before the password flag.
        const QJsonObject pastExpiry { { "expiresAt", "2020-01-01T00:00:00Z" }, { "passwordRequired", true } };
        const auto withState = [&pastExpiry](const char* state) {
            QJsonObject m = pastExpiry;
            m.insert("state", state);
            return m;
        };
        QTest::newRow("loading") << withState("loading") << "file";
        QTest::newRow("ready, past expiry and password flag") << withState("ready") << "file";
        QTest::newRow("password_required") << withState("password_required") << "password";
        // These six states end in the same holder state, so the expected text is shared; the test
        // body compares the link state itself to tell them apart.
        for (const char* conditional : { "authentication_required", "pending_approval", "email_verification_required",
                 "otp_required", "quota_exceeded", "download_limit_reached" }) {
            QTest::newRow(conditional) << withState(conditional) << "conditional";
        }
        QTest::newRow("access_denied") << withState("access_denied") << "error accessDenied Accès refusé";
        QTest::newRow("expired") << withState("expired") << "error expired Lien expire ou indisponible";
        // Revoked and invalid tokens share the reason "invalid"; only the message separates them.
        QTest::newRow("revoked") << withState("revoked") << "error invalid Lien revoque";
        QTest::newRow("invalid_token") << withState("invalid_token") << "error invalid Token invalide";
        // Same reason as the "expired" state but a different message, which shows that this answer
        // comes from the date and not from a state.
        QTest::newRow("no state, expired") << pastExpiry << "error expired Lien expire";
        QTest::newRow("no state, password") << QJsonObject { { "passwordRequired", true } } << "password";
        QTest::newRow("no state") << QJsonObject {} << "file";
        // State names are matched with their case. "READY" is therefore unknown and handled like a
        // missing state, and with no expiry or password flag the file opens.
        QTest::newRow("unknown state") << QJsonObject { { "state", "READY" } } << "file";
    }

    void openRoutesByTheServiceState()
    {
        QFETCH(QJsonObject, metadata);
        QFETCH(QString, expected);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        // Replaces the link's whole metadata, so nothing of the fixture's default answer mixes
        // with the row. It has to happen before open, which fetches it.
        fixture.links.links[FakePublicLinks::fileToken].metadata = metadata;
        PublicFolderCubit cubit(*fixture.remote, SaveInto {}, fixture.clock);
        runTask(cubit.open("https://ailleurs.exemple/p/" + FakePublicLinks::fileToken));
        // The holder's state is flattened into one text to compare with the row. A state that none
        // of the branches knows leaves it empty, and the comparison fails.
        QString actual;
        if (cubit.is<PublicFileReady>()) {
            actual = QStringLiteral("file");
        } else if (cubit.is<PublicFolderPasswordRequired>()) {
            actual = QStringLiteral("password");
            // A gate shown for the first time carries no failure; one appears only after a refused
            // password.
            QVERIFY(!cubit.as<PublicFolderPasswordRequired>()->failure);
        } else if (const auto* conditional = cubit.as<PublicFolderConditional>()) {
            actual = QStringLiteral("conditional");
            QCOMPARE(conditional->state, publicLinkStateFromServer(metadata.value("state").toString()).value());
        } else if (const auto* error = cubit.as<PublicFolderError>()) {
            // Indexed by the numeric value of the reason, so the order here must follow the enum:
            // 0 expired, 1 invalid, 2 accessDenied. Reordering the enum without this table would
            // mix up the names.
            static const char* reasons[] = { "expired", "invalid", "accessDenied" };
            actual = QStringLiteral("error %1 %2").arg(reasons[int(error->reason)], error->failure.message());
        }
        QCOMPARE(actual, expected);
        // Only our own service is asked, whatever host was pasted.
        QCOMPARE(fixture.service.requests().first().params.value("token"), FakePublicLinks::fileToken);
    }

    // Text with no token in it is refused locally, as a validation failure, before the service is
    // contacted.
    void aTextWithoutTokenAsksNothing()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, SaveInto {}, fixture.clock);
        runTask(cubit.open(QStringLiteral("bonjour")));
        QCOMPARE(cubit.as<PublicFolderError>()->reason, PublicShareUnavailableReason::invalid);
        QCOMPARE(cubit.as<PublicFolderError>()->failure.kind(), FailureKind::Validation);
        QVERIFY(fixture.service.requests().isEmpty());
    }

    void aFolderOpensSortedAndBrowses()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, SaveInto {}, fixture.clock);
        // A bare token is accepted as well as a full address. The entries come out with folders
        // first, then files by name.
        runTask(cubit.open(FakePublicLinks::folderToken));
        QCOMPARE(namesOf(cubit.as<PublicFolderReady>()->entries),
            QStringList({ "Docs", "Photos", "budget.csv", "notes.md" }));
        runTask(cubit.enterFolder(QStringLiteral("Docs")));
        QCOMPARE(cubit.as<PublicFolderReady>()->currentPath(), std::optional<QString>(QStringLiteral("Docs")));
        QCOMPARE(namesOf(cubit.as<PublicFolderReady>()->entries), QStringList({ "2024" }));
        // Counted once "Docs" is open, at depth 1. Going to depth 1 again is a move to the current
        // folder and must add no request.
        const qsizetype asked = fixture.service.requests().size();
        runTask(cubit.navigateToDepth(1));
        QCOMPARE(fixture.service.requests().size(), asked);
        runTask(cubit.navigateToDepth(0));
        QCOMPARE(cubit.as<PublicFolderReady>()->pathSegments, QStringList());
        // The root is asked for by leaving the path item out of the query, not by sending it
        // empty.
        QVERIFY(!fixture.service.lastRequest().query.hasQueryItem("path"));
    }

    // Entries are addressed by the folder's path and their name: one whose name would lead
    // that path up or out of the folder is left out, so no action reaches an item outside.
    void entriesThatAreNoSingleSegmentAreLeftOut()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QJsonArray& root = fixture.links.links[FakePublicLinks::folderToken].children[QString()];
        // Covers the parent and current folder names, an empty name, separators at the start,
        // middle and end, and an embedded NUL. The NUL is joined as a QChar because a C string
        // literal would end there.
        for (const QString& name : { QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("../Docs"),
                 QStringLiteral("Docs/../../x"), QStringLiteral("/etc"), QStringLiteral("Docs/"),
                 QStringLiteral("a") + QChar(0) + QStringLiteral("b") })
            root.append(QJsonObject { { "name", name }, { "type", "folder" } });
        // A backslash does not separate segments in the service's paths, so this name is a single
        // segment and stays. It sorts before "budget.csv" because a dot comes before a letter.
        root.append(QJsonObject { { "name", "..\\pas un dossier parent.txt" }, { "type", "file" } });
        PublicFolderCubit cubit(*fixture.remote, SaveInto {}, fixture.clock);
        runTask(cubit.open(FakePublicLinks::folderToken));
        QCOMPARE(namesOf(cubit.as<PublicFolderReady>()->entries),
            QStringList({ "Docs", "Photos", "..\\pas un dossier parent.txt", "budget.csv", "notes.md" }));
    }

    // Folders come first in all six orders. Names compare without case, so "b" follows "A" and
    // precedes "z". Only the descending name order reverses the folders too; size and date orders
    // keep them by ascending name. An unset value counts as lower than any set one: by size, "z"
    // with none comes before "e" with 0 when ascending, and last when descending. The two files of
    // size 5 stay in ascending name order in both directions.
    void sortingPutsFoldersFirst_data()
    {
        QTest::addColumn<PublicFolderSort>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name asc") << PublicFolderSort::nameAsc << QStringList({ "A", "b", "B.txt", "c.txt", "e", "z" });
        QTest::newRow("name desc") << PublicFolderSort::nameDesc << QStringList({ "b", "A", "z", "e", "c.txt", "B.txt" });
        QTest::newRow("size asc: none before empty") << PublicFolderSort::sizeAsc
                                                     << QStringList({ "A", "b", "z", "e", "B.txt", "c.txt" });
        QTest::newRow("size desc: ties by name") << PublicFolderSort::sizeDesc
                                                 << QStringList({ "A", "b", "B.txt", "c.txt", "e", "z" });
        QTest::newRow("date asc: none first") << PublicFolderSort::dateAsc
                                              << QStringList({ "A", "b", "B.txt", "e", "z", "c.txt" });
        QTest::newRow("date desc: none last") << PublicFolderSort::dateDesc
                                              << QStringList({ "A", "b", "c.txt", "z", "e", "B.txt" });
    }

    void sortingPutsFoldersFirst()
    {
        QFETCH(PublicFolderSort, sort);
        QFETCH(QStringList, expected);
        const QDateTime day(QDate(2024, 8, 3), QTime(10, 0), Qt::UTC);
        // The starting order matches none of the expected ones, so a sort that did nothing would
        // fail every row.
        const QList<PublicFolderEntry> entries { entry("b", true), entry("A", true), entry("c.txt", false, 5, day.addDays(2)),
            entry("B.txt", false, 5), entry("e", false, 0, day), entry("z", false, std::nullopt, day.addDays(1)) };
        QCOMPARE(namesOf(sortPublicEntries(entries, sort)), expected);
    }

    // A wrong password keeps the gate with its failure and touches no account session;
    // the right one opens the file.
    void thePasswordGate()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, SaveInto {}, fixture.clock);
        runTask(cubit.open(FakePublicLinks::protectedToken));
        QVERIFY(cubit.is<PublicFolderPasswordRequired>());
        runTask(cubit.submitPassword(QString()));
        // Points at the state the holder has now, so it is read before the next submitPassword
        // replaces that state.
        const auto* refused = cubit.as<PublicFolderPasswordRequired>();
        QVERIFY(refused && refused->failure);
        QCOMPARE(refused->failure->kind(), FailureKind::Auth);
        QCOMPARE(fixture.service.lastRequest().jsonObject().value("password").toString(), QString());
        runTask(cubit.submitPassword(QStringLiteral("secret")));
        QCOMPARE(cubit.as<PublicFileReady>()->sessionToken, std::optional<QString>(FakePublicLinks::sessionToken));
        // A refused link password is an Auth failure too, yet it must not start a refresh of the
        // account's token or end its session.
        QCOMPARE(fixture.refreshCalls, 0);
        QCOMPARE(fixture.sessionEnds, 0);
    }

    void downloadsAreStoredUnderASafeFreeName()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir dir;
        PublicFolderCubit cubit(*fixture.remote, SaveInto { dir.path() }, fixture.clock);
        // Nothing is open yet, so the holder has no link to download from and refuses with a
        // validation failure.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(cubit.downloadFile(QStringLiteral("x"), std::nullopt)));
        runTask(cubit.open(FakePublicLinks::folderToken));
        // The first argument is the name to save under, the second the item's path in the shared
        // folder. The folder holder turns the slash into an underscore, giving ".._notes.md"; the
        // second download finds that name taken and puts " (1)" before the extension.
        const QString first = runTask(cubit.downloadFile(QStringLiteral("../notes.md"), QStringLiteral("notes.md")));
        const QString second = runTask(cubit.downloadFile(QStringLiteral("../notes.md"), QStringLiteral("notes.md")));
        QCOMPARE(first, dir.filePath(QStringLiteral(".._notes.md")));
        QCOMPARE(second, dir.filePath(QStringLiteral(".._notes (1).md")));
        QCOMPARE(readAll(second), QStringLiteral("# Notes\n\n- un"));

        // An empty permissions object grants no download. The refusal comes from the holder
        // itself, which the unchanged request count below shows.
        fixture.links.links[FakePublicLinks::fileToken].metadata.insert("permissions", QJsonObject {});
        PublicFolderCubit locked(*fixture.remote, SaveInto { dir.path() }, fixture.clock);
        runTask(locked.open(FakePublicLinks::fileToken));
        const qsizetype asked = fixture.service.requests().size();
        QVERIFY_THROWS_EXCEPTION(ForbiddenFailure, runTask(locked.downloadFile(QStringLiteral("x"), std::nullopt)));
        QCOMPARE(fixture.service.requests().size(), asked);
    }

    // Each function gets the raw name. The folder holder replaces separators with underscores,
    // while the landing holder keeps only what follows the last slash or backslash: "a/b:c" gives
    // "a_b_c" and "b_c". The stored name is the strictest, and it alone handles control
    // characters, text direction marks, length, device names and trailing dots. A name with
    // nothing usable left becomes "fichier.bin".
    void safeNamesOfBothHolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folderHolder");
        QTest::addColumn<QString>("landingHolder");
        QTest::addColumn<QString>("stored");
        QTest::newRow("separators") << "a/b:c" << "a_b_c" << "b_c" << "b_c";
        // The folder holder lets ".." through, so the store has to apply its own rule before it
        // builds a path.
        QTest::newRow("dot dot") << ".." << ".." << "fichier.bin" << "fichier.bin";
        QTest::newRow("dot") << "." << "." << "fichier.bin" << "fichier.bin";
        QTest::newRow("spaces") << "   " << "fichier.bin" << "fichier.bin" << "fichier.bin";
        QTest::newRow("backslash climb") << "..\\..\\x" << ".._.._x" << "x" << "x";
        QTest::newRow("reserved") << " r*?\"<>|.txt " << "r______.txt" << "r______.txt" << "r______.txt";
        QTest::newRow("trailing slash") << "dir/" << "dir_" << "fichier.bin" << "fichier.bin";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x1b.txt") << QStringLiteral("a\nb\tc\x1b.txt")
                                            << QStringLiteral("a\nb\tc\x1b.txt") << "abc.txt";
        // U+202E shows the text after it from right to left, so this executable would be displayed
        // as "photoexe.jpg". The stored name drops the mark.
        QTest::newRow("bidi override") << QStringLiteral("photo\u202Egpj.exe") << QStringLiteral("photo\u202Egpj.exe")
                                       << QStringLiteral("photo\u202Egpj.exe") << "photogpj.exe";
        // A file name holds 255 bytes, three a character in Chinese.
        const QString chinese = QString(200, QChar(0x6587)) + ".pdf";
        // The stored name is cut to at most 240 bytes of UTF-8, on a whole character, and keeps
        // its extension: 78 characters of 3 bytes plus 4 for ".pdf" make 238, and a 79th would
        // reach 241.
        QTest::newRow("long name in Chinese") << chinese << chinese << chinese << QString(78, QChar(0x6587)) + ".pdf";
        // Windows reserves this name for a device whatever its case, so an underscore is put in
        // front.
        QTest::newRow("device name") << "nul" << "nul" << "nul" << "_nul";
        QTest::newRow("trailing dot") << "a." << "a." << "a." << "a";
    }

    void safeNamesOfBothHolders()
    {
        QFETCH(QString, name);
        QFETCH(QString, folderHolder);
        QFETCH(QString, landingHolder);
        QFETCH(QString, stored);
        QCOMPARE(publicFolderSafeFileName(name), folderHolder);
        QCOMPARE(publicConsumerSafeFileName(name), landingHolder);
        QCOMPARE(publicStoredFileName(name), stored);
    }

    void theStoreNeverLeavesItsFolderNorOverwrites()
    {
        QTemporaryDir dir;
        // Nested two levels down, so that a name climbing out would land in a directory the test
        // still controls.
        const QString folder = dir.filePath(QStringLiteral("korvane/public"));
        QDir().mkpath(folder);
        // Occupies the fallback name. Saving under ".." falls back to "fichier.bin" as well, and
        // must then move on to "fichier (1).bin".
        QFile existing(QDir(folder).filePath(QStringLiteral("fichier.bin")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();
        const QString stored = runTask(savePublicDownloadIn(folder, QStringLiteral(".."), [](QIODevice* sink) {
            return writeText(sink, "new");
        }));
        QCOMPARE(stored, QDir(folder).filePath(QStringLiteral("fichier (1).bin")));
        const QString longName = runTask(savePublicDownloadIn(folder, QString(10000, QLatin1Char('n')) + ".txt",
            [](QIODevice* sink) { return writeText(sink, "long"); }));
        // 236 letters plus the 4 bytes of ".txt" reach the 240-byte limit exactly.
        QCOMPARE(QFileInfo(longName).fileName(), QString(236, QLatin1Char('n')) + ".txt");
        QCOMPARE(readAll(longName), QStringLiteral("long"));
        // Removed so that the listing at the end holds just the two short names.
        QVERIFY(QFile::remove(longName));
        QCOMPARE(readAll(existing.fileName()), QStringLiteral("keep"));
        // The failure of the fill function reaches the caller, and the partly written file must be
        // gone afterwards.
        QVERIFY_THROWS_EXCEPTION(NetworkFailure, runTask(savePublicDownloadIn(folder, QStringLiteral("cut.txt"), failAfterWriting)));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show
        // up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "fichier (1).bin", "fichier.bin" }));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // A file link's name, whatever the service says it is, is saved as one file of the
    // downloads folder, and nothing is written anywhere else.
    void hostileLinkNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("dot dot") << ".." << "fichier.bin";
        QTest::newRow("dot") << "." << "fichier.bin";
        QTest::newRow("climbing") << "../x.txt" << "x.txt";
        QTest::newRow("folder part") << "a/b.txt" << "b.txt";
        QTest::newRow("absolute") << "/etc/x" << "x";
        // The explicit length of 7 keeps the characters after the NUL; without it the conversion
        // would stop at "a".
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.txt", 7) << "ab.txt";
        QTest::newRow("line break") << "a\nb.txt" << "ab.txt";
        QTest::newRow("device name") << "CON" << "_CON";
        QTest::newRow("trailing dot and space") << "notes. " << "notes";
        // Each of these letters takes 2 bytes in UTF-8: 118 of them make 236, and ".txt" brings
        // the name to 240.
        QTest::newRow("300 bytes") << QString(150, QChar(0xE9)) + ".txt" << QString(118, QChar(0xE9)) + ".txt";
    }
    void hostileLinkNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        auto& link = fixture.links.links[FakePublicLinks::fileToken];
        link.content = "contenu";
        link.metadata.insert("name", name);
        QTemporaryDir dir;
        // The test does not create this folder, so saving has to do it.
        const QString folder = dir.filePath(QStringLiteral("public"));
        PublicConsumerCubit cubit(*fixture.remote, SaveInto { folder });
        runTask(cubit.loadFromTokenOrUrl(FakePublicLinks::fileToken));
        QVERIFY(cubit.is<PublicMetadataReady>());
        runTask(cubit.download());
        QVERIFY(cubit.is<PublicDownloaded>());
        QCOMPARE(cubit.as<PublicDownloaded>()->savedPath, QDir(folder).filePath(saved));
        QCOMPARE(readAll(QDir(folder).filePath(saved)), QStringLiteral("contenu"));
        QStringList written;
        // Walks the whole temporary directory, hidden files included. A second file, or one beside
        // the folder, makes the list differ from the single expected path.
        QDirIterator all(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (all.hasNext())
            written << all.next();
        QCOMPARE(written, QStringList { QDir(folder).filePath(saved) });
    }

    void theLandingHolderDownloadsWithProgress()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        auto& link = fixture.links.links[FakePublicLinks::fileToken];
        link.content = QByteArray(20000, 'k');
        // The answer then announces no length, which leaves the size in the metadata as the only
        // source for the total.
        link.contentWithoutLength = true;
        link.metadata.insert("sizeBytes", 20000);
        QTemporaryDir dir;
        PublicConsumerCubit cubit(*fixture.remote, SaveInto { dir.path() });
        QList<PublicDownloading> progress;
        // Connected before any call so that no step is missed. Each downloading state is copied,
        // because the holder replaces its state as the transfer advances.
        connect(&cubit, &PublicConsumerCubit::stateChanged, this, [&] {
            if (const auto* downloading = cubit.as<PublicDownloading>())
                progress.append(*downloading);
        });
        // With no link loaded, this ends in an error and must add no progress step.
        runTask(cubit.download());
        QCOMPARE(cubit.as<PublicError>()->failure.message(), QStringLiteral("Authentifiez-vous avant de telecharger."));
        runTask(cubit.loadFromTokenOrUrl("https://x.fr/share/" + FakePublicLinks::fileToken));
        QVERIFY(cubit.is<PublicMetadataReady>());
        runTask(cubit.download());
        const QString saved = cubit.as<PublicDownloaded>()->savedPath;
        QCOMPARE(saved, dir.filePath(QStringLiteral("rapport.txt")));
        QCOMPARE(QFile(saved).size(), 20000);
        // At least two steps are required, so progress is reported during the transfer and not
        // just once.
        QVERIFY(progress.size() >= 2);
        for (const PublicDownloading& step : progress)
            QCOMPARE(step.total, 20000); // no length announced: the metadata's size
        QCOMPARE(progress.last().received, 20000);
    }

    void theLandingHolderUnlocksBeforeDownloading()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir dir;
        PublicConsumerCubit cubit(*fixture.remote, SaveInto { dir.path() });
        runTask(cubit.loadFromTokenOrUrl(FakePublicLinks::protectedToken));
        // A download attempted at the gate ends in an error that replaces the gate, so the link is
        // loaded again before a password is submitted. A wrong password does the same here, unlike
        // in the folder holder, which keeps its gate and attaches the failure.
        runTask(cubit.download());
        QVERIFY(cubit.is<PublicError>());
        runTask(cubit.loadFromTokenOrUrl(FakePublicLinks::protectedToken));
        runTask(cubit.submitPassword(QStringLiteral("nope")));
        QCOMPARE(cubit.as<PublicError>()->failure.kind(), FailureKind::Auth);
        runTask(cubit.loadFromTokenOrUrl(FakePublicLinks::protectedToken));
        runTask(cubit.submitPassword(QStringLiteral("secret")));
        // The session obtained with the right password stays in the ready state, and the download
        // that follows depends on it.
        QVERIFY(cubit.as<PublicMetadataReady>()->session);
        runTask(cubit.download());
        QCOMPARE(readAll(cubit.as<PublicDownloaded>()->savedPath), QStringLiteral("%PDF-1.4\n"));
        QCOMPARE(fixture.refreshCalls, 0);
        cubit.reset();
        QVERIFY(cubit.is<PublicInitial>());
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
KORVANE_TEST(PublicHoldersTest)

#include "public_holders_test.moc"
