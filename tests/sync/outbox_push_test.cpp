/*
 * Checks how queued local changes reach the service: which request an entry turns into, which
 * state, error text, attempt count and next try it is left with, and what happens when the file,
 * the entry, the account or the service changes during a push. OutboxFixture joins the outbox
 * store, the files repository and the push service to a fake service backed by a fake drive tree,
 * while ScriptedContentBase plays the mirror that content updates consult. A test queues entries
 * with enqueue, runs them with drain, then reads the rows, the tree and the request log. Tests
 * move the clock by hand, so back-off times can be compared exactly. startOutbox has to succeed
 * before entries are queued or drained.
 */
#include "core/common/fire_and_forget.h"
#include "data_engine/account_state_store.h"
#include "data_engine/db_connection.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/content_update_base.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/data/conflict_resolver.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "server_sync/server_sync_fixture.h"
#include "support/fake_drive_tree.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>

using namespace korvane;
using namespace korvane::test;

namespace {

// The mirror's side of content updates, as a test sets it: one known base per path,
// a file moved to another path, and what the outbox told it.
class ScriptedContentBase final : public ContentUpdateBase {
public:
    // Local path to the content hash the local edit was made on. A path that is absent means no
    // base is known, which is a different case from a base that differs.
    QHash<QString, QString> bases;
    // Path recorded in an entry to the path where the file is now; a path without an entry here
    // counts as not moved.
    QHash<QString, QString> movedTo;
    // Set to false, both keep methods refuse, which stands for a disk that cannot take the copy.
    bool canKeep = true;
    QStringList keptAside;
    QList<QByteArray> replacedKept;
    // Path and content hash of each update reported as sent with the file unchanged meanwhile;
    // updates whose file changed go to pushedWhileChanged instead, so a test can tell the two
    // outcomes apart.
    QList<std::pair<QString, std::optional<QString>>> pushed;

    QCoro::Task<std::optional<QString>> baseHash(QString, QString localPath) override
    {
        // The lookup uses the path alone, and a missing path gives nullopt rather than an empty
        // hash, so "unknown" cannot be taken for a version that differs.
        const auto it = bases.constFind(localPath);
        co_return it == bases.constEnd() ? std::nullopt : std::optional<QString>(it.value());
    }
    QString currentPath(QString, QString, QString localPath) override { return movedTo.value(localPath, localPath); }
    // Reports a finished push and moves the base forward. Without that step a second waiting
    // update of the same file would still carry the old base: with base v1 and two queued updates,
    // the first push changes the service's hash, and the second would then look like a conflict.
    std::optional<LocalMirrorRecord> contentPushed(
        QString, QString localPath, QString, std::optional<QString> contentHash) override
    {
        pushed.append({ localPath, contentHash });
        // Only a path that already had a base gets the new one, so the "no base known" case stays
        // without a base for its second update too.
        if (contentHash && bases.contains(localPath))
            bases.insert(localPath, *contentHash);
        return std::nullopt;
    }
    // Only records the call and leaves bases untouched: what the service received is no longer
    // what the file holds, so it must not become the file's base.
    std::optional<LocalMirrorRecord> contentPushedWhileChanged(
        QString, QString localPath, QString, std::optional<QString> contentHash) override
    {
        pushedWhileChanged.append({ localPath, contentHash });
        return std::nullopt;
    }
    QList<std::pair<QString, std::optional<QString>>> pushedWhileChanged;
    // Records the path only when the copy is allowed; the returned false is what makes the push
    // leave the entry failed instead of closing it as a conflict.
    QCoro::Task<bool> keepLocalAsConflict(QString, QString localPath) override
    {
        if (canKeep)
            keptAside.append(localPath);
        co_return canKeep;
    }
    // Takes over a version of the service that an update replaced. The bytes are read here and
    // now, because the caller removes the fetched file once this has returned.
    QCoro::Task<bool> keepReplacedAsConflict(QString, QString, QString versionFile, QString sha256) override
    {
        QFile file(versionFile);
        // A file that cannot be opened reads as empty content, so it is turned down by the hash
        // check below unless the expected hash is that of no bytes at all.
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The comparison is on text, so the caller has to pass the SHA-256 as lower-case hex, the
        // form toHex produces. A mismatch is refused whatever canKeep says, and nothing is
        // recorded.
        if (sha256 != QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()))
            co_return false;
        if (canKeep)
            replacedKept.append(content);
        co_return canKeep;
    }
};

// The outbox of drive d1 pushed through the real files repository to the fake
// service's tree of the same drive.
struct OutboxFixture : ServerSyncFixture {
    FakeDriveTree tree { kDrive };
    QString folder;
    QString file;
    // The next three members build on each other by reference: repository uses files, and push
    // uses repository. Their declaration order makes push go first on destruction and files last;
    // keep it when adding members.
    std::unique_ptr<FilesRemoteDatasource> files;
    std::unique_ptr<FilesRepositoryImpl> repository;
    std::unique_ptr<OutboxPushService> push;

    // Starts the service, fills the tree and only then builds the push chain on the client that
    // start has prepared. Returns false if the base fixture did not start, in which case push is
    // still null and drain must not be called.
    bool startOutbox()
    {
        if (!start())
            return false;
        folder = tree.addFolder(tree.rootId(), QStringLiteral("Docs"));
        file = tree.addFile(folder, QStringLiteral("notes.txt"), QStringLiteral("text/plain"), 5);
        // The tree answers with its own routes from here on. Tests that need a refusal, a delay or
        // a held answer register their own handler for the same route after this method.
        tree.serve(service);
        tree.serveOperations(service);
        tree.serveOutboxOperations(service);
        files = std::make_unique<FilesRemoteDatasource>(*client, clock);
        repository = std::make_unique<FilesRepositoryImpl>(*files, clock);
        // The account is read through the callback when the push asks for it, not copied here, so
        // a test can change signedInUser in the middle of a drain and the running push sees it.
        push = std::make_unique<OutboxPushService>(
            *outboxStore, *repository, clock, [this] { return signedInUser; });
        return true;
    }

    // Queues one entry and returns its seq, the handle the tests use to find it again. The
    // defaults give a fresh entry; state, lastError and attempts let a test start from the middle
    // of an entry's life, such as one left in flight by a dead process or one that has used up
    // five attempts.
    qint64 enqueue(const std::optional<QString>& itemId, const QString& opType, const QJsonObject& payload = {},
        const QString& state = QStringLiteral("pending"), const std::optional<QString>& lastError = std::nullopt,
        qint64 attempts = 0)
    {
        // The random opId keeps entries apart even when two are otherwise equal, as in the test
        // that queues the same content update twice.
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QUuid::createUuid().toString(),
            .driveId = kDrive,
            .opType = opType,
            .createdAt = clock.nowUtc() });
        // Left as nullopt for operations that have no item yet, such as create_folder; a rename
        // queued that way fails before any request is made.
        entry.itemId = itemId;
        entry.state = state;
        entry.payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        entry.lastError = lastError;
        entry.attempts = attempts;
        return runTask(outboxStore->append(std::move(entry)));
    }
    // Reads the row afresh from the outbox, so call it again after each drain instead of reusing
    // an earlier copy. An unknown seq gives a default-built row, not an error, and shows only in
    // the fields a test compares.
    SyncJournalData entry(qint64 seq)
    {
        for (const SyncJournalData& row : outbox()) {
            if (row.seq == seq)
                return row;
        }
        return {};
    }
    // Runs one drain to its end and returns how many entries it completed; entries that failed,
    // were cancelled or ended in a conflict are not what the tests expect in that number.
    int drain() { return runTask(push->drain()); }

    // A file of the local tree with the given bytes; false if it could not be written.
    static bool writeLocal(const QString& path, const QByteArray& content)
    {
        // WriteOnly empties an existing file and keeps it in place. The file is closed when the
        // method returns, so the bytes are written out before a drain reads them.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot of the same name. Tests that drain build their own OutboxFixture, so no
// outbox, tree or clock carries over from one row to the next.
class OutboxPushTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The delay is 25 s times 5 to the power of attempts: 25 * 5 * 5 = 625 for two. It is capped
    // at 86400 s, or at 3600 s when the error starts with [QUOTA] or [PERM]. Six attempts would
    // give 390625 s and so meet the first cap.
    void backoffFor_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<qint64>("plain");
        QTest::addColumn<qint64>("refused");
        QTest::newRow("0") << 0 << qint64(25) << qint64(25);
        QTest::newRow("1") << 1 << qint64(125) << qint64(125);
        QTest::newRow("2") << 2 << qint64(625) << qint64(625);
        QTest::newRow("3") << 3 << qint64(3125) << qint64(3125);
        QTest::newRow("4") << 4 << qint64(15625) << qint64(3600);
        QTest::newRow("5") << 5 << qint64(78125) << qint64(3600);
        QTest::newRow("6") << 6 << qint64(86400) << qint64(3600);
        // Far beyond what the outbox reaches: 25 times 5 to the power of 40 does not fit in 64
        // bits, so this row shows that the cap also holds where a plain multiplication would
        // overflow.
        QTest::newRow("40") << 40 << qint64(86400) << qint64(3600);
    }
    void backoffFor()
    {
        QFETCH(int, attempts);
        QFETCH(qint64, plain);
        QFETCH(qint64, refused);
        QCOMPARE(OutboxPushService::backoffFor(attempts, QStringLiteral("ServerFailure")).count(), plain);
        QCOMPARE(OutboxPushService::backoffFor(attempts, QStringLiteral("[QUOTA] ServerFailure")).count(), refused);
        QCOMPARE(OutboxPushService::backoffFor(attempts, QStringLiteral("[PERM] ForbiddenFailure")).count(), refused);
    }

    // Each operation type reaches its call, or fails with its text; "?" in the item
    // column stands for the fixture's file, "-" for no item.
    void dispatchByType_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opType");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("error");
        // The words PARENT, ITEM and LOCAL are placeholders: the ids and the local path exist only
        // once the fixture has started, so the test body fills them in, both in the payload and in
        // the expected request.
        QTest::newRow("create_folder") << "-"
                                       << "create_folder"
                                       << QJsonObject { { "name", "Neuf" }, { "parentId", "PARENT" } }
                                       << "POST /items/PARENT/children"
                                       << "";
        QTest::newRow("rename") << "?"
                                << "rename" << QJsonObject { { "newName", "b.txt" } } << "PATCH /items/ITEM"
                                << "";
        QTest::newRow("move") << "?"
                              << "move" << QJsonObject { { "newParentId", "PARENT" } } << "PATCH /items/ITEM"
                              << "";
        // Both trash and delete go out as the same DELETE call; the two rows keep that mapping
        // fixed for each of the types.
        QTest::newRow("trash") << "?"
                               << "trash" << QJsonObject {} << "DELETE /items/ITEM"
                               << "";
        QTest::newRow("delete") << "?"
                                << "delete" << QJsonObject {} << "DELETE /items/ITEM"
                                << "";
        QTest::newRow("update_content") << "?"
                                        << "update_content" << QJsonObject { { "localPath", "LOCAL" } }
                                        << "PUT /items/ITEM/content"
                                        << "";
        QTest::newRow("create_fork") << "?"
                                     << "create_fork"
                                     << QJsonObject { { "sourceItemId", "ITEM" }, { "parentId", "PARENT" },
                                            { "name", "notes (copie).txt" } }
                                     << "POST /items/ITEM/copy"
                                     << "";
        // Neither a request nor an error is expected: without a parent the entry is closed as done
        // and counted by the drain, though nothing is sent.
        QTest::newRow("create_fork without parent") << "?"
                                                    << "create_fork" << QJsonObject { { "sourceItemId", "ITEM" } } << ""
                                                    << "";
        QTest::newRow("unknown type") << "?"
                                      << "copy" << QJsonObject {} << ""
                                      << "Type d'operation non supporte: copy";
        QTest::newRow("rename without item") << "-"
                                             << "rename" << QJsonObject { { "newName", "b.txt" } } << ""
                                             << "Operation sans identifiant d'element";
        // The value is present but is a number, and it has to be reported like a missing field
        // rather than sent as an empty name.
        QTest::newRow("name not a string") << "?"
                                           << "rename" << QJsonObject { { "newName", 4 } } << ""
                                           << "Champ manquant dans l'operation: newName";
        QTest::newRow("missing local path") << "?"
                                            << "update_content" << QJsonObject {} << ""
                                            << "Champ manquant dans l'operation: localPath";
    }
    void dispatchByType()
    {
        QFETCH(QString, item);
        QFETCH(QString, opType);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, request);
        QFETCH(QString, error);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        const QString local = f.dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OutboxFixture::writeLocal(local, "nouveau contenu"));
        // Builds the real payload from the template. Only strings go through the replacement.
        QJsonObject resolved;
        for (auto it = payload.begin(); it != payload.end(); ++it) {
            QString text = it.value().toString();
            text.replace(QLatin1String("PARENT"), f.folder).replace(QLatin1String("ITEM"), f.file);
            text.replace(QLatin1String("LOCAL"), local);
            // A value that is not a string is copied as it is. Its toString is empty, so inserting
            // text here would turn the 4 of the "name not a string" row into "" and test something
            // else.
            resolved.insert(it.key(), it.value().isString() ? QJsonValue(text) : it.value());
        }
        const std::optional<QString> itemId = item == QLatin1String("-") ? std::nullopt : std::optional(f.file);
        const qint64 seq = f.enqueue(itemId, opType, resolved);
        // Drops whatever was logged during the set-up, so the comparison below sees the drain's
        // requests alone.
        f.service.clearLog();

        // The drain counts completed entries, so an entry that fails contributes 0 even though it
        // was handled.
        QCOMPARE(f.drain(), error.isEmpty() ? 1 : 0);
        const SyncJournalData entry = f.entry(seq);
        QCOMPARE(entry.state, error.isEmpty() ? QStringLiteral("done") : QStringLiteral("failed"));
        QCOMPARE(entry.lastError.value_or(QString()), error);
        QStringList sent;
        // Shortens each request to the form used in the table: "/api/v1/drives/d1/items/X" sent
        // with PATCH becomes "PATCH /items/X".
        for (const RecordedRequest& r : f.service.requests())
            sent << QString::fromLatin1(r.method) + u' ' + r.path.mid(QStringLiteral("/api/v1/drives/d1").size());
        request.replace(QLatin1String("PARENT"), f.folder).replace(QLatin1String("ITEM"), f.file);
        // Compares the whole list, so an extra request fails the test as much as a missing one.
        // For update_content this also shows that, with no content base set, no look at the item
        // precedes the PUT.
        QCOMPARE(sent, request.isEmpty() ? QStringList() : QStringList { request });
        if (opType == QLatin1String("update_content") && error.isEmpty())
            QCOMPARE(f.tree.contentOf(f.file), QByteArray("nouveau contenu"));
    }

    // A content update goes out only over the version it was made on: when the service
    // moved on, the local bytes go aside, every waiting update of the item is closed as a
    // conflict and the service's version is left alone.
    void contentUpdateChecksItsBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("canKeep");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("state");
        // The service's hash is v1 in each row; base is what the mirror believes. An empty base is
        // never put into the mirror, which makes it an unknown one.
        QTest::newRow("service holds the base") << "v1" << true << false << "done";
        QTest::newRow("no base known") << "" << true << false << "done";
        QTest::newRow("file moved with its item") << "v1" << true << true << "done";
        QTest::newRow("service moved on") << "v2-other" << true << false << "conflict";
        // Same mismatch as the row above, but the local copy cannot be made, so the entry has to
        // stay open as failed: closing it would lose the only record that the edit is still
        // unsent.
        QTest::newRow("service moved on, copy impossible") << "v2-other" << false << false << "failed";
    }
    void contentUpdateChecksItsBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, canKeep);
        QFETCH(bool, moved);
        QFETCH(QString, state);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        // Puts the item into the local table as dirty, so the test can see whether the push
        // settles it.
        f.addItem(f.file, QStringLiteral("notes.txt"), f.folder, true);
        f.tree.patch(f.file, { { "contentHash", "v1" } });
        const QString recorded = f.dir.filePath(QStringLiteral("notes.txt"));
        const QString now = f.dir.filePath(QStringLiteral("renamed.txt"));
        // In the moved case the bytes and the base exist only under the new path while the payload
        // still names the old one. The push succeeds only if it asks currentPath first and uses
        // the answer for both.
        QVERIFY(OutboxFixture::writeLocal(moved ? now : recorded, "local edit"));
        ScriptedContentBase mirror;
        mirror.canKeep = canKeep;
        if (!base.isEmpty())
            mirror.bases.insert(moved ? now : recorded, base);
        if (moved)
            mirror.movedTo.insert(recorded, now);
        f.push->setContentBase(&mirror);
        const QJsonObject payload { { "localPath", recorded } };
        const qint64 first = f.enqueue(f.file, QStringLiteral("update_content"), payload);
        // A second update of the same item and path shows what happens to the waiting ones: it
        // follows the first when sending is allowed, and is closed along with it in a conflict.
        const qint64 second = f.enqueue(f.file, QStringLiteral("update_content"), payload);
        f.service.clearLog();

        f.drain();
        QCOMPARE(f.entry(first).state, state);
        const bool sent = state == QLatin1String("done");
        // Two PUTs or none: the second update must pass the base check as well, which works
        // because contentPushed has set the base to the hash the first one produced.
        QCOMPARE(f.service.requestsTo("PUT", QStringLiteral("/api/v1/drives/d1/items/:id/content")).size(),
            sent ? 2 : 0);
        QCOMPARE(f.tree.contentOf(f.file) == QByteArray("local edit"), sent);
        if (sent) {
            QCOMPARE(mirror.pushed.size(), 2);
            QCOMPARE(mirror.pushed.first().first, moved ? now : recorded);
            // The tree is read after both pushes, yet the hash of the first one still matches,
            // since both sent the same bytes.
            QCOMPARE(mirror.pushed.first().second, f.tree.item(f.file).value("contentHash").toString());
            QVERIFY(f.conflicts().empty());
            QVERIFY(!f.row(f.file)->localDirty);
        } else if (canKeep) {
            QCOMPARE(mirror.keptAside, QStringList { recorded });
            QCOMPARE(f.entry(second).state, QStringLiteral("conflict"));
            const std::vector<ConflictRow> conflicts = f.conflicts();
            QCOMPARE(conflicts.size(), std::size_t(1));
            QCOMPARE(conflicts.front().itemId, f.file);
            QCOMPARE(conflicts.front().kind, QStringLiteral("update_update"));
            // The conflict points at the entry that met it, not at the later one closed with it,
            // and there is a single record for the two entries.
            QCOMPARE(conflicts.front().localJournalSeq, std::optional<qint64>(first));
            QCOMPARE(conflicts.front().resolution, QStringLiteral("pending"));
            // Nothing of the item waits any more: the next pull brings the service's version.
            QVERIFY(!f.row(f.file)->localDirty);
        } else {
            // The bytes could not be kept: neither sent nor dropped, tried again later.
            QVERIFY(f.entry(first).lastError.value_or(QString()).contains(recorded));
            QVERIFY(f.conflicts().empty());
            QVERIFY(f.row(f.file)->localDirty);
        }
    }

    // Many writes in the window between the look and the update: only the newest five
    // versions it replaced are fetched back, newest first.
    void contentUpdateFetchesAtMostFiveReplacedVersions()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        // Gives the service the same hash as the mirror's base below, so the check passes and the
        // update is sent; the other writes slip in only after that look.
        f.tree.patch(f.file, { { "contentHash", "v1" } });
        const QString local = f.dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OutboxFixture::writeLocal(local, "local edit"));
        ScriptedContentBase mirror;
        mirror.bases.insert(local, QStringLiteral("v1"));
        f.push->setContentBase(&mirror);
        VersionRemoteDatasource versions(*f.client, f.clock);
        f.push->setReplacedVersionSource(&versions);
        FakeDriveTree* tree = &f.tree;
        const QString file = f.file;
        // The flag is shared through a pointer so that it holds for each copy of the handler, and
        // the other writes land once only.
        auto landed = std::make_shared<bool>(false);
        f.service.on("GET", f.tree.itemPath(f.file), [tree, file, landed](const RecordedRequest&) {
            // The answer is taken before the writes below. The push therefore sees hash v1 and
            // goes ahead, while the service already holds version 8 by the time the PUT arrives.
            const FakeResponse look = FakeResponse::data(tree->item(file));
            if (!std::exchange(*landed, true)) {
                // The file starts at version 1, so these seven writes make versions 2 to 8, with
                // "other 2" in version 2 and so on up to "other 8". The update itself becomes
                // version 9.
                for (int n = 2; n <= 8; ++n)
                    tree->replaceContent(file, QByteArray("other ") + QByteArray::number(n));
            }
            return look;
        });
        f.enqueue(f.file, QStringLiteral("update_content"), { { "localPath", local } });
        f.service.clearLog();

        QCOMPARE(f.drain(), 1);
        QCOMPARE(f.tree.item(f.file).value("currentVersion").toInteger(), qint64(9));
        QStringList fetched;
        // The version number is the last path segment but one: ".../versions/8/content" gives "8".
        for (const RecordedRequest& r :
            f.service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/:i/versions/:n/content")))
            fetched.append(r.path.section(QLatin1Char('/'), -2, -2));
        QCOMPARE(fetched, (QStringList { "8", "7", "6", "5", "4" }));
        QCOMPARE(mirror.replacedKept, (QList<QByteArray> { "other 8", "other 7", "other 6", "other 5", "other 4" }));
        // The files the versions were fetched into are gone once each was handed over.
        QCOMPARE(QDir(f.dir.path()).entryList({ QStringLiteral("*.korvane-part") }, QDir::Files | QDir::Hidden),
            QStringList {});
        // Several versions were replaced, but they belong to one update and give one conflict
        // record.
        QCOMPARE(f.conflicts().size(), std::size_t(1));
    }

    // Only the service's refusals use up an attempt; a service that is down or asks to
    // wait says nothing about the entry.
    void refusalsAreMarked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("attempts");
        // A [QUOTA] or [PERM] prefix marks a refusal that the user may have to settle, [NET] a
        // service that could not take the request. Status 507 is a server error by number, yet it
        // counts as a refusal and uses up an attempt, unlike 500 and 503.
        QTest::newRow("full quota") << 507 << "[QUOTA] ServerFailure" << qint64(1);
        QTest::newRow("forbidden") << 403 << "[PERM] ForbiddenFailure" << qint64(1);
        QTest::newRow("bad request") << 400 << "ValidationFailure" << qint64(1);
        QTest::newRow("server error") << 500 << "[NET] ServerFailure" << qint64(0);
        QTest::newRow("unavailable") << 503 << "[NET] ServerFailure" << qint64(0);
        QTest::newRow("too many requests") << 429 << "[NET] RateLimitFailure" << qint64(0);
    }
    void refusalsAreMarked()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(qint64, attempts);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        f.service.on("DELETE", QStringLiteral("/api/v1/drives/d1/items/:id"), FakeResponse::error(status, "non"));
        const qint64 seq = f.enqueue(f.file, QStringLiteral("delete"));
        // The failed entry is not tried again within the same drain, since its next try lies 25 s
        // ahead.
        QCOMPARE(f.drain(), 0);
        const SyncJournalData entry = f.entry(seq);
        QCOMPARE(entry.lastError.value_or(QString()), error);
        QCOMPARE(entry.attempts, attempts);
        // The delay follows from the attempts made before this one, here none, so it is 25 s in
        // each row whether or not this failure was counted.
        QCOMPARE(entry.nextTryAt.value_or(QDateTime()), f.clock.nowUtc().addSecs(25));
    }

    // An edit made while the service cannot be reached waits for it however long that
    // takes, and goes out as soon as the network is said to be back.
    // A file written again while its content goes (in place, or replaced through a
    // rename by an editor's save): what the service got is not recorded as the file's
    // synced state, and the file goes once more with what it holds now.
    void fileRewrittenDuringItsPushGoesAgain_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by a rename") << true;
    }
    void fileRewrittenDuringItsPushGoesAgain()
    {
        QFETCH(bool, replaced);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        ScriptedContentBase base;
        f.push->setContentBase(&base);
        const QString local = f.dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OutboxFixture::writeLocal(local, "premiere version"));
        const qint64 seq = f.enqueue(f.file, QStringLiteral("update_content"), { { "localPath", local } });
        // Counts the uploads, both to change the file during the first one only and to show at the
        // end that exactly two were made. Changing it each time would make the file go again after
        // every push.
        int puts = 0;
        // The request is still open when the file changes: its answer waits for the write.
        f.service.on(
            "PUT", QStringLiteral("/api/v1/drives/d1/items/:itemId/content"), [&](const RecordedRequest& request) {
                if (++puts == 1) {
                    if (replaced) {
                        const QString saved = f.dir.filePath(QStringLiteral("notes.txt.tmp"));
                        // Same length: only the file's identity tells it from the one read.
                        if (OutboxFixture::writeLocal(saved, "deuxieme version"))
                            ::rename(QFile::encodeName(saved).constData(), QFile::encodeName(local).constData());
                    } else {
                        // Here the file stays the same one, but its length grows from 16 to 28
                        // bytes.
                        OutboxFixture::writeLocal(local, "seconde version, plus longue");
                    }
                }
                const QString id = request.params.value(QStringLiteral("itemId"));
                // The tree takes the bytes of the request, not those now on disk, so it holds the
                // first version although the file has already moved on.
                f.tree.replaceContent(id, request.body);
                return FakeResponse::data(f.tree.item(id)).withDelay(20);
            });
        const QByteArray second
            = replaced ? QByteArray("deuxieme version") : QByteArray("seconde version, plus longue");

        // The update itself succeeded, so it counts as done. The new entry for the changed file is
        // not taken up by this drain, which would otherwise return 2.
        QCOMPARE(f.drain(), 1);
        QCOMPARE(f.entry(seq).state, QStringLiteral("done"));
        QCOMPARE(f.tree.contentOf(f.file), QByteArray("premiere version"));
        // The two lists have to exclude each other: had the push also been reported through
        // contentPushed, the old bytes would pass for the file's synced state.
        QVERIFY(base.pushed.isEmpty());
        QCOMPARE(base.pushedWhileChanged.size(), 1);
        const std::vector<SyncJournalData> waiting = f.outbox();
        // The first entry is done by now, so the one pending row is the entry the push queued for
        // the newer content.
        const auto open = std::count_if(waiting.cbegin(), waiting.cend(),
            [](const SyncJournalData& row) { return row.state == QStringLiteral("pending"); });
        QCOMPARE(open, 1);

        QCOMPARE(f.drain(), 1);
        QCOMPARE(puts, 2);
        QCOMPARE(f.tree.contentOf(f.file), second);
        QCOMPARE(base.pushed.size(), 1);
        QCOMPARE(base.pushed.front().first, local);
        // The second upload met an unchanged file and queued nothing more, so the cycle ends here.
        QCOMPARE(f.drain(), 0);
    }

    // Two ways for a service to be out of reach: no connection at all, or a 503 answer. Both have
    // to leave the entry in the same state.
    void editWaitsOutAnUnreachableService_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("service stopped") << true;
        QTest::newRow("service answering 503") << false;
    }
    void editWaitsOutAnUnreachableService()
    {
        QFETCH(bool, stopped);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        const QString local = f.dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OutboxFixture::writeLocal(local, "ecrit hors ligne"));
        const qint64 seq = f.enqueue(f.file, QStringLiteral("update_content"), { { "localPath", local } });
        const QString route = QStringLiteral("/api/v1/drives/d1/items/:id/content");
        if (stopped)
            f.service.stopListening();
        else
            f.service.on("PUT", route, FakeResponse::error(503, "maintenance"));
        // Well beyond the five rounds that used to give the entry up.
        for (int round = 0; round < 8; ++round) {
            // Each round fails again, and the clock then moves an hour, well past the 25 s
            // back-off, so the entry is due in the next round.
            QCOMPARE(f.drain(), 0);
            const SyncJournalData waiting = f.entry(seq);
            QCOMPARE(waiting.state, QStringLiteral("failed"));
            // With no attempt used up the delay does not grow either: it is 25 s after the eighth
            // failure just as after the first.
            QCOMPARE(waiting.attempts, qint64(0));
            QVERIFY(waiting.lastError.value_or(QString()).startsWith(OutboxPushService::unreachablePrefix));
            QCOMPARE(waiting.nextTryAt.value_or(QDateTime()), f.clock.nowUtc().addSecs(25));
            f.clock.advanceSecs(3'600);
        }
        // An entry waiting for the network is not blocked: an empty summary means that neither a
        // refusal nor a final failure is counted for it.
        QCOMPARE(runTask(f.push->blockedSummary()), PushBlockedSummary {});

        // Back while the entry's back-off still runs: it goes with the first drain after it.
        QCOMPARE(f.drain(), 0);
        // Undoes what the row did above: the stopped service listens again, or the tree's own
        // handler takes the place of the 503 answer.
        if (stopped)
            QVERIFY(f.service.listenAgain());
        else
            f.tree.serveOutboxOperations(f.service);
        // The service is back, but the failure just before set the next try 25 s ahead and the
        // clock has not moved, so nothing is sent yet.
        QCOMPARE(f.drain(), 0);
        f.clock.advanceSecs(25);
        QCOMPARE(f.drain(), 1);
        QCOMPARE(f.entry(seq).state, QStringLiteral("done"));
        QCOMPARE(f.tree.contentOf(f.file), QByteArray("ecrit hors ligne"));
    }

    // Retries come at the first drains after 25, 125, 625 and 3,125 s; after the fifth
    // failure the entry is left alone.
    void failingPushIsTriedFiveTimes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("lastDelay");
        // The last delay is the one for four earlier attempts: 25 * 5 * 5 * 5 * 5 = 15625 s for a
        // plain refusal, cut to 3600 s for a full quota.
        QTest::newRow("bad request") << 400 << qint64(15625);
        QTest::newRow("quota") << 507 << qint64(3600);
    }
    void failingPushIsTriedFiveTimes()
    {
        QFETCH(int, status);
        QFETCH(qint64, lastDelay);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        const QString route = QStringLiteral("/api/v1/drives/d1/items/:id");
        f.service.on("DELETE", route, FakeResponse::error(status, "non"));
        const qint64 seq = f.enqueue(f.file, QStringLiteral("delete"));
        // The first of the five attempts; the loop below makes the other four.
        f.drain();
        for (const qint64 wait : { 25, 125, 625, 3125 }) {
            // Stops one second short of the due time to show that the entry is held back, then
            // adds that second to show that it leaves exactly on time. The waits run from one
            // failure to the next because the clock stands still during a drain.
            f.clock.advanceSecs(wait - 1);
            const int before = f.service.requestsTo("DELETE", route).size();
            f.drain();
            QCOMPARE(f.service.requestsTo("DELETE", route).size(), before);
            f.clock.advanceSecs(1);
            f.drain();
            QCOMPARE(f.service.requestsTo("DELETE", route).size(), before + 1);
        }
        const SyncJournalData entry = f.entry(seq);
        QCOMPARE(entry.attempts, qint64(5));
        QCOMPARE(entry.state, QStringLiteral("failed"));
        QCOMPARE(entry.nextTryAt.value_or(QDateTime()), f.clock.nowUtc().addSecs(lastDelay));
        // Longer than the largest back-off of 86400 s, so it is the attempt count and not the next
        // try that keeps the entry from going out.
        f.clock.advanceSecs(200'000);
        f.drain();
        QCOMPARE(f.service.requestsTo("DELETE", route).size(), 5);
        const PushBlockedSummary given = runTask(f.push->blockedSummary());
        // The quota row is counted as quotaBlocked and the bad request as failedForGood. The sum
        // covers both and also shows that an entry is not counted twice.
        QCOMPARE(given.quotaBlocked + given.failedForGood, 1);
    }

    // An entry rewritten while it was in flight (its file's folder renamed, say) failed
    // on what it was before: it may go again at once, without the back-off.
    void entryRewrittenInFlightIsDueAgainAtOnce()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        f.service.on("DELETE", QStringLiteral("/api/v1/drives/d1/items/:id"),
            FakeResponse::error(500, "non").withDelay(400));
        // The localPath plays no part in the DELETE itself; it gives the payload something that
        // can be rewritten while the request is open.
        const qint64 seq = f.enqueue(f.file, QStringLiteral("delete"), { { "localPath", "/old/notes.txt" } });
        // Runs 100 ms into a request that is answered after 400 ms, so the row changes after the
        // push has read it and before the push records the failure. Keep the first number well
        // below the second.
        QTimer::singleShot(100, [&f, seq] {
            std::function<void(DbConnection&)> rewrite = [seq](DbConnection& db) {
                db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"payload\" = ? WHERE \"seq\" = ?"),
                    { QStringLiteral("{\"localPath\":\"/new/notes.txt\"}"), seq });
            };
            fireAndForget(f.database->run<void>(std::move(rewrite)), QStringLiteral("test"));
        });
        QCOMPARE(f.drain(), 0);
        const SyncJournalData entry = f.entry(seq);
        QCOMPARE(entry.state, QStringLiteral("failed"));
        // An empty next try means due at once. Writing the usual 25 s would hold back an entry
        // whose new payload has not been tried.
        QVERIFY(!entry.nextTryAt);
    }

    // An entry cancelled while in flight (its item deleted here, the edit thrown away
    // with it) stays cancelled when its push fails: marked failed, it would be tried
    // again against an item that is gone and keep the item counted as unsynced.
    void entryCancelledInFlightStaysCancelled()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        f.addItem(f.file, QStringLiteral("notes.txt"), f.folder, true);
        f.service.on("PATCH", QStringLiteral("/api/v1/drives/d1/items/:id"),
            FakeResponse::error(404, "non").withDelay(400));
        // A 404 answer fits the case: the item is gone when the rename arrives, and the failure
        // reaches an entry that has been cancelled in the meantime.
        const qint64 seq = f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "a.txt" } });
        const QString item = f.file;
        QTimer::singleShot(100, [&f, item] {
            std::function<void(DbConnection&)> cancel
                = [item](DbConnection& db) { SyncJournalStore::cancelUnsentOn(db, item); };
            // Cancelling goes through a transaction, and the callback does not wait for it, since
            // the drain is still running on the same event loop.
            fireAndForget(f.database->transaction<void>(std::move(cancel)), QStringLiteral("test"));
        });
        QCOMPARE(f.drain(), 0);
        QCOMPARE(f.entry(seq).state, QStringLiteral("canceled"));
        // The item has no open entry left, so it no longer counts as unsynced although its push
        // failed.
        QVERIFY(!f.row(f.file)->localDirty);
        // Goes well past the first back-off, so a failure wrongly recorded with a next try would
        // show as a second attempt here.
        f.clock.advanceSecs(3600);
        QCOMPARE(f.drain(), 0);
        QCOMPARE(f.entry(seq).state, QStringLiteral("canceled"));
    }

    // Two renames wait on one item, and the second one fails at first. The item may be marked
    // synced only when no entry of it remains open, not after the first success.
    void itemSettlesWithItsLastEntry()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        f.addItem(f.file, QStringLiteral("notes.txt"), f.folder, true);
        const QString route = QStringLiteral("/api/v1/drives/d1/items/:id");
        // Answers are handed out in order: the first rename succeeds, the second is refused with
        // 500, and its retry succeeds.
        f.service.onSequence("PATCH", route,
            { FakeResponse::data(f.tree.item(f.file)), FakeResponse::error(500, "non"),
                FakeResponse::data(f.tree.item(f.file)) });
        f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "a.txt" } });
        f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "b.txt" } });
        QCOMPARE(f.drain(), 1);
        // One entry is done and one failed: the failed one still holds a change the service lacks,
        // so the item stays dirty and pending.
        QVERIFY(f.row(f.file)->localDirty);
        QCOMPARE(f.row(f.file)->syncStatus, QStringLiteral("pending"));
        f.clock.advanceSecs(25);
        QCOMPARE(f.drain(), 1);
        QVERIFY(!f.row(f.file)->localDirty);
        QCOMPARE(f.row(f.file)->syncStatus, QStringLiteral("synced"));
    }

    // One entry at a time, in the outbox's order, whatever its operation: each call is
    // answered before the next one leaves.
    void entriesGoOneAtATimeInOrder()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        QStringList items;
        for (const QString& name : { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") })
            items.append(f.tree.addFile(f.folder, name, QStringLiteral("text/plain"), 3));
        // Writes a file of its own for each update, such as "local-0-a1", so two updates of the
        // same item send different bytes and their order can be read from the requests.
        const auto update = [&](int item, const QByteArray& content) {
            const QString path = f.dir.filePath(QStringLiteral("local-%1-%2").arg(item).arg(QString::fromLatin1(content)));
            QVERIFY(OutboxFixture::writeLocal(path, content));
            f.enqueue(items.at(item), QStringLiteral("update_content"), { { "localPath", path } });
        };
        update(0, "a1");
        update(1, "b1");
        f.enqueue(std::nullopt, QStringLiteral("create_folder"), { { "name", "Neuf" }, { "parentId", f.folder } });
        update(2, "c1");
        update(0, "a2");
        // Without a delay each answer could come back before a second request had a chance to
        // overlap, and the check on waiting requests would pass for a push that sends several at
        // once.
        f.service.setLatency(50);
        f.service.clearLog();
        QStringList sends;
        // Notes requests as they arrive, uploads by their content and the folder creation as
        // "dossier", which gives the order in which they were sent.
        connect(&f.service, &FakeService::requestReceived, this, [&](const RecordedRequest& sent) {
            if (sent.method == "PUT")
                sends.append(QString::fromLatin1(sent.body));
            else if (sent.method == "POST")
                sends.append(QStringLiteral("dossier"));
        });

        QCOMPARE(f.drain(), 5);
        QCOMPARE(f.service.mostAwaitingAnswer(), 1);
        QCOMPARE(sends, (QStringList { "a1", "b1", "dossier", "c1", "a2" }));
        // Item 0 was updated twice, and the later bytes must win; sent out of order, "a1" would
        // remain.
        QCOMPARE(f.tree.contentOf(items.at(0)), QByteArray("a2"));
        for (const SyncJournalData& entry : f.outbox())
            QCOMPARE(entry.state, QStringLiteral("done"));
    }

    // The user settles a conflict while the drain is under way, on an entry that waits
    // for its turn or on the one whose request is on its way. What reaches the service is
    // what the choice left in the outbox; the push never closes an entry the choice took
    // back: cancelled, it stays cancelled.
    void conflictChoiceDuringTheDrainIsWhatTheServiceGets_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("onTheEntryInFlight");
        QTest::newRow("service's version kept while the edit waits") << ConflictResolver::kKeepRemote << false;
        QTest::newRow("both kept while the edit waits") << ConflictResolver::kKeepBoth << false;
        // Only this choice is tried on the entry in flight: its bytes are already at the service
        // when the choice is made, so the cancellation can no longer keep them back.
        QTest::newRow("service's version kept while the edit is sent") << ConflictResolver::kKeepRemote << true;
    }
    void conflictChoiceDuringTheDrainIsWhatTheServiceGets()
    {
        QFETCH(QString, resolution);
        QFETCH(bool, onTheEntryInFlight);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        const QString sent = f.tree.addFile(f.folder, QStringLiteral("a.txt"), QStringLiteral("text/plain"), 3);
        const QString chosen = onTheEntryInFlight ? sent : f.file;
        // Gives the service content of its own for the second file, so an upload that should have
        // been stopped would show as "edition jetee" in the tree.
        f.tree.replaceContent(f.file, "version du service");
        f.addItem(sent, QStringLiteral("a.txt"), f.folder, true);
        f.addItem(f.file, QStringLiteral("notes.txt"), f.folder, true);
        const QString firstPath = f.dir.filePath(QStringLiteral("a.txt"));
        const QString secondPath = f.dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OutboxFixture::writeLocal(firstPath, "edition de a"));
        QVERIFY(OutboxFixture::writeLocal(secondPath, "edition jetee"));
        const qint64 first = f.enqueue(sent, QStringLiteral("update_content"), { { "localPath", firstPath } });
        const qint64 second = f.enqueue(f.file, QStringLiteral("update_content"), { { "localPath", secondPath } });
        // The entry the user decides on: the first is the one held at the service, the second is
        // the one waiting behind it.
        const qint64 chosenSeq = onTheEntryInFlight ? first : second;
        // The first update's answer waits until the test lets it go.
        FakeDriveTree* tree = &f.tree;
        f.service.on("PUT", QStringLiteral("/api/v1/drives/d1/items/:itemId/content"), [tree, sent](const RecordedRequest& r) {
            const QString id = r.params.value(QStringLiteral("itemId"));
            tree->replaceContent(id, r.body);
            const FakeResponse answer = FakeResponse::data(tree->item(id));
            // Only the answer for the first file is held back. The tree has taken its bytes by
            // then, so the service is ahead of what the outbox knows.
            return id == sent ? answer.holdAfter(0) : answer;
        });

        // The drain starts here and suspends at the held request; the test waits for that moment
        // before it applies the choice. Waiting for the task already here would never end, as
        // nothing would release the answer.
        QCoro::Task<int> draining = f.push->drain();
        QVERIFY(waitUntil([&] { return f.service.heldCount() == 1; }, 10000));
        // The resolver gets a record built by hand, with the item, the kind and the seq of the
        // entry; the push has not found this conflict itself.
        ConflictRow conflict;
        conflict.itemId = chosen;
        conflict.kind = QStringLiteral("update_update");
        conflict.localJournalSeq = chosenSeq;
        ConflictResolver resolver(*f.outboxStore, f.clock);
        runTask(resolver.applyResolution(conflict, resolution));
        // Exactly one answer was held, so the second update has not been sent yet at the time of
        // the choice.
        QCOMPARE(f.service.releaseHeld(), 1);
        runTask(std::move(draining));

        QCOMPARE(f.entry(chosenSeq).state, QStringLiteral("canceled"));
        // Holds in each row: the first upload had reached the service before the choice and is not
        // undone by it.
        QCOMPARE(f.tree.contentOf(sent), QByteArray("edition de a"));
        if (onTheEntryInFlight) {
            // The service took the bytes: they are the item's known version all the same.
            QCOMPARE(f.entry(second).state, QStringLiteral("done"));
            QCOMPARE(f.row(sent)->contentHash, f.tree.item(sent).value("contentHash").toString());
            return;
        }
        // The choice concerned the second entry, so the first one finishes as usual, and the
        // service keeps its own version of the second file.
        QCOMPARE(f.entry(first).state, QStringLiteral("done"));
        QCOMPARE(f.tree.contentOf(f.file), QByteArray("version du service"));
        if (resolution == ConflictResolver::kKeepBoth) {
            // The next drain copies the service's version aside, then sends the edit.
            QCOMPARE(f.drain(), 2);
            QString copy;
            // Looks for the copy by name among the folder's children, since its id is given by the
            // service.
            for (const QJsonObject& child : f.tree.children(f.folder)) {
                if (child.value("name").toString() == QLatin1String("notes (conflit).txt"))
                    copy = child.value("id").toString();
            }
            QVERIFY(!copy.isEmpty());
            QCOMPARE(f.tree.contentOf(copy), QByteArray("version du service"));
            QCOMPARE(f.tree.contentOf(f.file), QByteArray("edition jetee"));
        } else {
            // Keeping the service's version leaves nothing to send, so a further drain completes
            // no entry.
            QCOMPARE(f.drain(), 0);
            QCOMPARE(f.tree.contentOf(f.file), QByteArray("version du service"));
        }
    }

    // A failed entry that is due goes out in the same drain, in seq order.
    void dueEntryJoinsTheDrainInOrder()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        // Queued as failed with no next try, so it is due at once; its lower seq puts it ahead of
        // the pending entry.
        const qint64 failed
            = f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "a.txt" } }, QStringLiteral("failed"));
        f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "b.txt" } });
        f.service.clearLog();
        QCOMPARE(f.drain(), 2);
        QCOMPARE(f.entry(failed).state, QStringLiteral("done"));
        const QList<RecordedRequest> sent
            = f.service.requestsTo("PATCH", QStringLiteral("/api/v1/drives/d1/items/:id"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).jsonObject().value("name").toString(), QStringLiteral("a.txt"));
        QCOMPARE(sent.at(1).jsonObject().value("name").toString(), QStringLiteral("b.txt"));
        // The order matters for the result: b.txt was the later wish, and with the two swapped the
        // item would end up as a.txt.
        QCOMPARE(f.tree.item(f.file).value("name").toString(), QStringLiteral("b.txt"));
    }

    // A push the process did not live to finish is sent again by the next process.
    void inflightEntryIsPendingAgainAfterRestart()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        // Queued directly as inflight, the state a process leaves behind when it ends before the
        // answer. The first drain of a push service puts such an entry back to pending and sends
        // it.
        const qint64 seq
            = f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "a.txt" } }, QStringLiteral("inflight"));
        QCOMPARE(f.drain(), 1);
        QCOMPARE(f.entry(seq).state, QStringLiteral("done"));
        QCOMPARE(f.tree.item(f.file).value("name").toString(), QStringLiteral("a.txt"));
        // Only at start: later, an entry in flight is another drain's.
        const qint64 later
            = f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "c.txt" } }, QStringLiteral("inflight"));
        // The same push object has drained before, so it leaves this entry alone; taking it up
        // could send an operation twice.
        QCOMPARE(f.drain(), 0);
        QCOMPARE(f.entry(later).state, QStringLiteral("inflight"));
    }

    // Another account signed in while a push was on its way: what the run would write
    // (its outcome, a conflict) stays out of the newcomer's rows, and the entry goes
    // again once its account is back.
    void runOfAnAccountThatLeftWritesNothing_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        // In the first two rows the account changes while the PATCH is open, in the third during
        // the look at the item that precedes an upload.
        QTest::newRow("sent") << "rename" << 200 << "done";
        QTest::newRow("refused") << "rename" << 403 << "failed";
        QTest::newRow("service moved on") << "update_content" << 200 << "conflict";
    }
    void runOfAnAccountThatLeftWritesNothing()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QString, state);
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        AccountStateStore accounts(*f.database);
        f.signedInUser = QStringLiteral("account-a");
        // takeUp gives false for the first account on fresh tables, and true further down when
        // account-a comes back after account-b.
        QVERIFY(!runTask(accounts.takeUp(QStringLiteral("account-a"))));
        f.addItem(f.file, QStringLiteral("notes.txt"), f.folder, true);
        ScriptedContentBase mirror;
        QJsonObject payload { { "newName", "a.txt" } };
        QByteArray method = "PATCH";
        if (op == QLatin1String("update_content")) {
            // The service's hash differs from the mirror's base v1, so the run would write a
            // conflict record if it were still allowed to write.
            f.tree.patch(f.file, { { "contentHash", "v2-other" } });
            const QString local = f.dir.filePath(QStringLiteral("notes.txt"));
            QVERIFY(OutboxFixture::writeLocal(local, "local edit"));
            mirror.bases.insert(local, QStringLiteral("v1"));
            f.push->setContentBase(&mirror);
            payload = { { "localPath", local } };
            method = "GET";
        }
        const FakeResponse answer
            = status == 200 ? FakeResponse::data(f.tree.item(f.file)) : FakeResponse::error(status, "non");
        // The first answer takes 400 ms, which leaves room for the change of account at 100 ms.
        // The second is the same without delay and serves the drain after the return.
        f.service.onSequence(method, QStringLiteral("/api/v1/drives/d1/items/:id"), { answer.withDelay(400), answer });
        const qint64 seq = f.enqueue(f.file, op, payload);
        QTimer::singleShot(100, [&f, &accounts] {
            // The tables pass to account-b in the background, and the session follows at once, as
            // in a real change of account during a push.
            fireAndForget(accounts.takeUp(QStringLiteral("account-b")), QStringLiteral("test"));
            f.signedInUser = QStringLiteral("account-b");
        });
        QVERIFY_THROWS_EXCEPTION(TablesChangedHands, f.drain());
        // The tables belong to account-b now, so anything counted here would be account-a's
        // outcome written into the wrong account's rows.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"sync_journal\"")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"conflict_records\"")), 0);

        QVERIFY(runTask(accounts.takeUp(QStringLiteral("account-a"))));
        f.signedInUser = QStringLiteral("account-a");
        // The entry comes back as it was when its account left: sent, but with no outcome
        // recorded.
        QCOMPARE(f.entry(seq).state, QStringLiteral("inflight"));
        // This drain has to send the in-flight entry although the push object has drained before;
        // its earlier run broke off, so no other drain holds the entry.
        f.drain();
        QCOMPARE(f.entry(seq).state, state);
        QCOMPARE(f.conflicts().size(), std::size_t(state == QLatin1String("conflict") ? 1 : 0));
    }

    // The tables still another account's (their handing over failed): nothing of theirs
    // goes out under the signed-in session.
    void noRunOnAnotherAccountsTables()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        AccountStateStore accounts(*f.database);
        // The tables are handed to account-a while the session below belongs to account-b, which
        // is the state a failed handing over leaves.
        QVERIFY(!runTask(accounts.takeUp(QStringLiteral("account-a"))));
        const qint64 seq = f.enqueue(f.file, QStringLiteral("rename"), { { "newName", "a.txt" } });
        f.service.clearLog();
        f.signedInUser = QStringLiteral("account-b");
        QVERIFY_THROWS_EXCEPTION(TablesChangedHands, f.drain());
        // The check has to come before the first request, not merely before the first write: a
        // rename sent here would run under the wrong account.
        QVERIFY(f.service.requests().isEmpty());
        QCOMPARE(f.entry(seq).state, QStringLiteral("pending"));
        f.signedInUser = QStringLiteral("account-a");
        QCOMPARE(f.drain(), 1);
    }

    // Counts refusals by the prefix of their error text. Entries that are done are left out, while
    // a cancelled one still counts.
    void blockedSummaryCountsOpenRefusals()
    {
        OutboxFixture f;
        QVERIFY(f.startOutbox());
        const auto withError = [&f](const QString& state, const QString& error, qint64 attempts = 0) {
            f.enqueue(f.file, QStringLiteral("delete"), {}, state, error, attempts);
        };
        withError(QStringLiteral("failed"), QStringLiteral("[QUOTA] ServerFailure"));
        withError(QStringLiteral("canceled"), QStringLiteral("[PERM] ForbiddenFailure"));
        withError(QStringLiteral("done"), QStringLiteral("[QUOTA] ServerFailure"));
        withError(QStringLiteral("done"), QStringLiteral("[PERM] ForbiddenFailure"));
        withError(QStringLiteral("failed"), QStringLiteral("ServerFailure"));
        const PushBlockedSummary summary = runTask(f.push->blockedSummary());
        // The failed [QUOTA] entry and the cancelled [PERM] one give 1 and 1. The two done entries
        // add nothing, and the failed one without a prefix has attempts left, so it is not given
        // up yet.
        QCOMPARE(summary, (PushBlockedSummary { .quotaBlocked = 1, .permissionBlocked = 1 }));

        // Entries that used up their attempts count once each, refusals under their prefix.
        const auto givenUp = [&withError](const QString& error) { withError(QStringLiteral("failed"), error, 5); };
        givenUp(QStringLiteral("ValidationFailure"));
        givenUp(QStringLiteral("[PERM] ForbiddenFailure"));
        // The ValidationFailure with five attempts becomes failedForGood. The [PERM] entry with
        // five attempts raises permissionBlocked to 2 instead, so it is not counted in both
        // places.
        QCOMPARE(runTask(f.push->blockedSummary()),
            (PushBlockedSummary { .quotaBlocked = 1, .permissionBlocked = 2, .failedForGood = 1 }));
    }
};

// The test class is declared in a source file, so the moc include below has to stay: it brings in
// the code that Q_OBJECT needs to link.
KORVANE_TEST(OutboxPushTest)
#include "outbox_push_test.moc"
