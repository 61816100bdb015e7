/*
 * Runs the visitor's actions of PublicFolderCubit (create, upload, rename, move, delete and zip
 * download) against a loopback service that holds an editable table of links. A case adjusts the
 * served link, opens it so that the cubit becomes ready, acts, and then compares three things: the
 * requests received, the service's own content and the entries the cubit shows. The actions report
 * problems by throwing, so the refusals are checked by exception type and message, along with the
 * absence of any new request.
 */
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "public_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::PublicFixture;
using korvane::test::runTask;

namespace {

// The saver given to the cubit: it stores each download under folder. Cases that download nothing
// leave folder unset.
struct ActionsSaveInto {
    QString folder;
    QCoro::Task<QString> operator()(QString name, PublicDownloadFill fill) const
    {
        return savePublicDownloadIn(folder, std::move(name), std::move(fill));
    }
};

// The cubit must be in PublicFolderReady, since the state is dereferenced directly. The names keep
// the cubit's order, which some cases compare.
QStringList entryNames(const PublicFolderCubit& cubit)
{
    QStringList names;
    for (const PublicFolderEntry& entry : cubit.as<PublicFolderReady>()->entries)
        names.append(entry.name);
    return names;
}

// Sets only the name and the folder flag; the entry carries no path, so the cubit has to place it
// in the folder it shows.
PublicFolderEntry namedEntry(const QString& name, bool folder = false)
{
    PublicFolderEntry entry;
    entry.name = name;
    entry.isFolder = folder;
    return entry;
}

// Runs one visitor action by its name, so that a table can cover them all.
QCoro::Task<> runAction(PublicFolderCubit& cubit, QString action)
{
    // The arguments are named locals, so they live in this coroutine's frame until the awaited
    // action ends, however the cubit takes them.
    const PublicFolderEntry notes = namedEntry(QStringLiteral("notes.md"));
    // A name that matches no branch finishes without doing anything, so the table must use exactly
    // these words.
    if (action == u"create") {
        const QString name = QStringLiteral("Nouveau");
        co_await cubit.createFolderInCurrent(name);
    } else if (action == u"upload") {
        const QByteArray bytes("abc");
        const QString name = QStringLiteral("a.txt");
        co_await cubit.uploadToCurrentFolder(bytes, name);
    } else if (action == u"rename") {
        const QString name = QStringLiteral("n.md");
        co_await cubit.renameEntry(notes, name);
    } else if (action == u"move") {
        const QString destination = QStringLiteral("Docs");
        co_await cubit.moveEntry(notes, destination);
    } else if (action == u"delete") {
        co_await cubit.deleteEntry(notes);
    } else if (action == u"zip") {
        const QString stored = co_await cubit.downloadCurrentFolderZip();
        Q_UNUSED(stored);
    }
}

} // namespace

// The visitor's actions on a shared folder, against the loopback service.
class PublicFolderActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachActionNeedsItsRightAndSendsNothingWithout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("refusal");
        // Creation and upload share canCreate, rename and move share canEdit. The refusal text is
        // what tells apart two actions that depend on the same right.
        QTest::newRow("create") << "create" << "canCreate" << "Creation non autorisee pour ce lien.";
        QTest::newRow("upload") << "upload" << "canCreate" << "Depot non autorise pour ce lien.";
        QTest::newRow("rename") << "rename" << "canEdit" << "Renommage non autorise pour ce lien.";
        QTest::newRow("move") << "move" << "canEdit" << "Deplacement non autorise pour ce lien.";
        QTest::newRow("delete") << "delete" << "canDelete" << "Suppression non autorisee pour ce lien.";
        QTest::newRow("zip") << "zip" << "canDownload" << "Téléchargement désactivé pour ce lien.";
    }

    void eachActionNeedsItsRightAndSendsNothingWithout()
    {
        QFETCH(QString, action);
        QFETCH(QString, right);
        QFETCH(QString, refusal);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir dir;
        QJsonObject& metadata = fixture.links.links[FakePublicLinks::folderToken].metadata;
        // toObject() gives a copy, so the altered rights must be inserted back into the metadata,
        // and this before open() asks for it. Only the right under test is turned off, which ties
        // the refusal to it.
        QJsonObject rights = metadata.value("permissions").toObject();
        rights.insert(right, false);
        metadata.insert("permissions", rights);
        PublicFolderCubit cubit(*fixture.remote, ActionsSaveInto { dir.path() }, fixture.clock);

        // Before a link is open, the same action fails as a ValidationFailure, not as the
        // ForbiddenFailure expected once the rights are known.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(runAction(cubit, action)));
        runTask(cubit.open(FakePublicLinks::folderToken));
        const PublicFolderState before = cubit.state();
        // Counted after open(), so that the requests made to open the folder are not taken for the
        // action's.
        const qsizetype asked = fixture.service.requests().size();
        // Only ForbiddenFailure is caught, so a failure of another type cannot pass for the
        // refusal.
        try {
            runTask(runAction(cubit, action));
            QFAIL("the action ran without its right");
        } catch (const ForbiddenFailure& failure) {
            QCOMPARE(failure.message(), refusal);
        }
        QCOMPARE(fixture.service.requests().size(), asked);
        // A refusal leaves no trace in the state either, such as a flag left on.
        QVERIFY(cubit.state() == before);
    }

    // Paths with characters that mean something in a query arrive intact, and a new
    // folder and an upload land in the folder the visitor is in.
    void actionsLandInTheFolderShown()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        // In a URL query, & separates items, + may be read as a space, % starts an escape and #
        // starts the fragment. Each would cut or change the path if it were not encoded.
        const QString odd = QStringLiteral("R&D + 100% #1");
        FakePublicLinks::Link& link = fixture.links.links[FakePublicLinks::folderToken];
        // The children are keyed by folder path, with the root under the default key. value()
        // returns a copy, so the extended list is put back, and the new folder gets a listing of
        // its own so that it can be entered.
        QJsonArray root = link.children.value({});
        root.append(QJsonObject { { "name", odd }, { "type", "folder" } });
        link.children.insert({}, root);
        link.children.insert(odd, QJsonArray { QJsonObject { { "name", "vieux.txt" }, { "type", "file" } } });
        PublicFolderCubit cubit(*fixture.remote, ActionsSaveInto {}, fixture.clock);
        runTask(cubit.open(FakePublicLinks::folderToken));
        runTask(cubit.enterFolder(odd));
        QCOMPARE(fixture.service.lastRequest().queryItem("path"), odd);

        runTask(cubit.createFolderInCurrent(QStringLiteral("Neuf")));
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/public/:token/folder").last().queryItem("path"), odd);
        runTask(cubit.uploadToCurrentFolder(QByteArray("contenu"), QStringLiteral("a b.txt")));
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/public/:token/upload").last().queryItem("path"), odd);
        // The service files the bytes under the folder and the name together, "R&D + 100% #1/a
        // b.txt", which shows that both parts were decoded correctly.
        QCOMPARE(link.files.value(odd + QStringLiteral("/a b.txt")), QByteArray("contenu"));
        // The entry knows only its name; the cubit puts the current folder in front, so the
        // service receives "R&D + 100% #1/vieux.txt".
        runTask(cubit.renameEntry(namedEntry(QStringLiteral("vieux.txt")), QStringLiteral("neuf.txt")));
        const auto renames = fixture.service.requestsTo("PATCH", "/api/v1/public/:token/rename");
        QCOMPARE(renames.last().jsonObject().value("path").toString(), odd + QStringLiteral("/vieux.txt"));
        // The order is part of the check: the folder comes first, then the files by name, although
        // the renamed file was there before the others.
        QCOMPARE(entryNames(cubit), QStringList({ "Neuf", "a b.txt", "neuf.txt" }));
        QCOMPARE(cubit.as<PublicFolderReady>()->pathSegments, QStringList({ odd }));

        // The destination is the root of the link. The file leaves the listing shown here and is
        // found again after navigateToDepth(0) at the end.
        runTask(cubit.moveEntry(namedEntry(QStringLiteral("neuf.txt")), QString()));
        QCOMPARE(entryNames(cubit), QStringList({ "Neuf", "a b.txt" }));
        runTask(cubit.deleteEntry(namedEntry(QStringLiteral("a b.txt"))));
        QCOMPARE(fixture.service.requestsTo("DELETE", "/api/v1/public/:token/item").last().queryItem("path"),
            odd + QStringLiteral("/a b.txt"));
        QCOMPARE(entryNames(cubit), QStringList({ "Neuf" }));
        runTask(cubit.navigateToDepth(0));
        QVERIFY(entryNames(cubit).contains(QStringLiteral("neuf.txt")));
    }

    // The size is read from disk before anything is read or sent: exactly 100 Mo goes
    // out, one byte more is refused without a request.
    void uploadsStopAtOneHundredMegabytes()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gros.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without building that much content in memory; it is
        // one byte over the limit.
        QVERIFY(file.resize(PublicFolderCubit::kPublicUploadLimit + 1));
        file.close();
        PublicFolderCubit cubit(*fixture.remote, ActionsSaveInto {}, fixture.clock);
        runTask(cubit.open(FakePublicLinks::folderToken));
        const qsizetype asked = fixture.service.requests().size();
        try {
            runTask(cubit.uploadFileToCurrentFolder(path));
            QFAIL("an oversized file was accepted");
        } catch (const ValidationFailure& failure) {
            QCOMPARE(failure.message(), QStringLiteral("Fichier trop volumineux (max 100 Mo)."));
        }
        // The upload from memory applies the same limit to bytes that are already loaded, so it is
        // tried separately from the upload by path.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure,
            runTask(cubit.uploadToCurrentFolder(QByteArray(PublicFolderCubit::kPublicUploadLimit + 1, 'x'), "b")));
        QCOMPARE(fixture.service.requests().size(), asked);
        // A refused upload must not leave the folder marked as uploading.
        QVERIFY(!cubit.as<PublicFolderReady>()->uploading);

        // The file is closed, so QFile resizes it by name, this time to exactly the limit.
        QVERIFY(file.resize(PublicFolderCubit::kPublicUploadLimit));
        runTask(cubit.uploadFileToCurrentFolder(path));
        const auto uploads = fixture.service.requestsTo("POST", "/api/v1/public/:token/upload");
        QCOMPARE(uploads.size(), 1);
        // At the root the path item is left out of the query altogether, unlike in an inner
        // folder.
        QVERIFY(!uploads.first().query.hasQueryItem("path"));
        QCOMPARE(fixture.links.links[FakePublicLinks::folderToken].files.value("gros.bin").size(),
            PublicFolderCubit::kPublicUploadLimit);
        QVERIFY(entryNames(cubit).contains(QStringLiteral("gros.bin")));
    }

    void aFailedUploadClearsTheFlagAndThrows()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        PublicFolderCubit cubit(*fixture.remote, ActionsSaveInto {}, fixture.clock);
        runTask(cubit.open(FakePublicLinks::folderToken));
        // Removing the link once it is open makes the service answer the upload with not found,
        // while the cubit still shows the folder.
        fixture.links.links.remove(FakePublicLinks::folderToken);
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(cubit.uploadToCurrentFolder("x", QStringLiteral("x"))));
        // The cubit must still be in its ready state here, with the flag cleared on the throwing
        // path as well.
        QVERIFY(!cubit.as<PublicFolderReady>()->uploading);
    }

    void theFolderIsStoredAsANamedZip_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("stored");
        // Inside a folder, the innermost one names the archive: Docs then 2024 gives 2024.zip, and
        // the link's name is not used. At the root the link's name serves, and a name made of
        // spaces falls back to fichier.bin, with .zip still added.
        QTest::newRow("inner folder") << "Projet" << QStringList { "Docs", "2024" } << "2024.zip";
        QTest::newRow("root") << "Rapport" << QStringList {} << "Rapport.zip";
        QTest::newRow("blank name") << "   " << QStringList {} << "fichier.bin.zip";
    }

    void theFolderIsStoredAsANamedZip()
    {
        QFETCH(QString, linkName);
        QFETCH(QStringList, segments);
        QFETCH(QString, stored);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        QTemporaryDir dir;
        fixture.links.links[FakePublicLinks::folderToken].metadata.insert("name", linkName);
        PublicFolderCubit cubit(*fixture.remote, ActionsSaveInto { dir.path() }, fixture.clock);
        runTask(cubit.open(FakePublicLinks::folderToken));
        // Folders are entered one level at a time, so the second row opens none and stays at the
        // root.
        for (const QString& segment : segments)
            runTask(cubit.enterFolder(segment));
        const QString path = runTask(cubit.downloadCurrentFolderZip());
        QCOMPARE(path, dir.filePath(stored));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fake archive is the four-byte zip signature followed by the path that was asked for:
        // "Docs/2024" for the inner folder, nothing more for the root. Comparing the whole content
        // therefore also proves which folder was requested.
        QCOMPARE(file.readAll(), QByteArray("PK\x03\x04") + segments.join('/').toUtf8());
    }
};

KORVANE_TEST(PublicFolderActionsTest)

#include "public_folder_actions_test.moc"
