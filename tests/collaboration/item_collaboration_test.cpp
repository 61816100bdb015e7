/*
 * Drives the comment, tag, lock and version cubits through their remote datasources against a
 * scripted HTTP service, and checks both the state a cubit ends in and the requests that reached
 * the service. A test builds its own fixture, seeds the fakes, creates a cubit, runs its
 * coroutines to completion with runTask, then reads the state. Seeding comes before load(), since
 * a cubit shows what the service held when it was asked. An answer registered with service.on() in
 * a test body takes the place of the fake's own for that route, so a test can load normally and
 * then make the next call fail. Request counts cover the whole test, loads included.
 */
#include "collaboration_fixture.h"
#include "core/common/json_reader.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "platform_adapter/fake_platform_paths.h"
#include "support/fake_item_collaboration.h"
#include "support/fake_version_history.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The request paths below spell out d1 and f1 by hand, so changing either id here means changing
// those strings too.
const QString kDrive = QStringLiteral("d1");
const QString kItem = QStringLiteral("f1");
// Must be the user the fake service acts for: ItemFixture hands it to FakeItemCollaboration, and
// the tests compare comment authors and lock owners with it.
const QString kMe = QStringLiteral("me");

// The collaboration fixture with an item's comments, tags, lock and versions served.
struct ItemFixture : CollaborationFixture {
    // The member fakes are already built when this body runs, so they can register their routes
    // here, ahead of whatever a test body registers. The service, client and clock come from the
    // base, which is constructed before these members and destroyed after them, so the datasources
    // go before the client they were given.
    ItemFixture()
    {
        items.serve(service);
        history.serve(service);
        comments = std::make_unique<CommentsRemoteDatasource>(*client);
        tags = std::make_unique<TagRemoteDatasource>(*client);
        locks = std::make_unique<LockRemoteDatasource>(*client);
        // The clock stands in for a missing creation date; versionDefaults relies on the
        // datasource and the test reading the same one.
        versions = std::make_unique<VersionRemoteDatasource>(*client, clock);
    }
    FakeItemCollaboration items { kDrive, kMe };
    FakeVersionHistory history { kDrive };
    std::unique_ptr<CommentsRemoteDatasource> comments;
    std::unique_ptr<TagRemoteDatasource> tags;
    std::unique_ptr<LockRemoteDatasource> locks;
    std::unique_ptr<VersionRemoteDatasource> versions;
};

// Every state a holder publishes, in order.
template <typename Holder>
struct StateLog {
    // Nothing published before this point is recorded, so where the log is created decides what a
    // test counts. The lambda keeps the log's address for as long as the holder lives: declare the
    // log after its holder, do not copy or move it, and publish nothing once it is gone.
    explicit StateLog(Holder& holder)
    {
        QObject::connect(&holder, &StateHolderBase::stateChanged, &holder, [this, &holder] { states.append(holder.state()); });
    }
    // decay_t strips any reference and const from what state() returns, so the list holds
    // independent copies and a later state cannot alter an earlier entry.
    QList<typename std::decay_t<decltype(std::declval<Holder>().state())>> states;
};

} // namespace

// An item's comments, tags, lock and stored versions over the loopback service.
class ItemCollaborationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void publishingTrimsShowsBusyAndReloads()
    {
        ItemFixture f;
        QVERIFY(f.started);
        f.items.addComment(kItem, QStringLiteral("other"), QStringLiteral("Premier"));
        ItemCommentsCubit cubit(*f.comments, kDrive, kItem);
        runTask(cubit.load());
        // Attached after load(), so the loading states stay out of the log and its first entry
        // belongs to add().
        StateLog log(cubit);
        QVERIFY(runTask(cubit.add(QStringLiteral("  Bonjour  "))));
        // The two spaces on either side are gone from the body, and the message is its only field:
        // no author or date is sent.
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/comments").first().jsonObject(),
            QJsonObject({ { "message", "Bonjour" } }));
        // One state with busy raised and one from the reload; any further publication in between
        // fails here.
        QCOMPARE(log.states.size(), 2);
        QVERIFY(std::get<ItemCommentsLoaded>(log.states[0]).busy);
        const auto& loaded = std::get<ItemCommentsLoaded>(log.states[1]);
        QVERIFY(!loaded.busy);
        // "Premier" from the seed and the new comment, which comes last.
        QCOMPARE(loaded.comments.size(), 2);
        QCOMPARE(loaded.comments.last().message, QStringLiteral("Bonjour"));
        QVERIFY(!cubit.takeLastError());
    }

    // Blank texts, an edit that leaves the message as it was, and a change asked for while
    // another runs send nothing.
    void changesThatSendNothing()
    {
        ItemFixture f;
        QVERIFY(f.started);
        // The comment is the user's own, so the updates below are held back for their text and not
        // for ownership.
        const QString id = f.items.addComment(kItem, kMe, QStringLiteral("Texte"));
        ItemCommentsCubit cubit(*f.comments, kDrive, kItem);
        runTask(cubit.load());
        // Three spaces trim to nothing, and add() answers false for it instead of publishing an
        // error.
        QVERIFY(!runTask(cubit.add(QStringLiteral("   "))));
        runTask(cubit.update(id, QStringLiteral(" \n ")));
        // The comparison with the stored message is made after trimming too, so "Texte" and "
        // Texte  " both count as unchanged.
        runTask(cubit.update(id, QStringLiteral("Texte")));
        runTask(cubit.update(id, QStringLiteral("  Texte  ")));
        // A QCoro task starts running when called and returns at its first suspension, so busy is
        // already up on the next line although nothing has awaited the task.
        QCoro::Task<bool> first = cubit.add(QStringLiteral("un"));
        QVERIFY(cubit.as<ItemCommentsLoaded>()->busy);
        // Has to come before the first task is finished: once "un" is done the cubit is free again
        // and "deux" would be sent.
        QVERIFY(!runTask(cubit.add(QStringLiteral("deux"))));
        QVERIFY(runTask(std::move(first)));
        // Of the three updates none went out, and the single POST is "un"; the blank text and
        // "deux" never reached the service.
        QCOMPARE(f.service.requestsTo("PATCH", "/api/v1/drives/d1/items/f1/comments/:id").size(), 0);
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/comments").size(), 1);
    }

    // Qt Test calls a function named like the test plus _data first, then runs the test once for
    // each row. Only publishing leaves an error to be fetched with takeLastError(); a failed edit
    // or delete shows itself solely by the thread being back as it was.
    void failedChangeRestoresTheThread_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("keepsError");
        QTest::newRow("publish") << QByteArray("POST") << true;
        QTest::newRow("edit") << QByteArray("PATCH") << false;
        QTest::newRow("delete") << QByteArray("DELETE") << false;
    }
    void failedChangeRestoresTheThread()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, keepsError);
        ItemFixture f;
        QVERIFY(f.started);
        const QString id = f.items.addComment(kItem, kMe, QStringLiteral("Texte"));
        // One pattern covers the three methods. PATCH and DELETE go to a comment below the
        // collection while POST goes to the collection itself, so the trailing * must also match
        // with nothing after it. GET is not overridden, and the thread still loads.
        f.service.on(method, "/api/v1/drives/d1/items/f1/comments/*", FakeResponse::error(500, QStringLiteral("panne")));
        ItemCommentsCubit cubit(*f.comments, kDrive, kItem);
        runTask(cubit.load());
        // Taken as a copy before the change, because the cubit publishes other states while the
        // change runs.
        const ItemCommentsState before = cubit.state();
        if (method == "POST")
            QVERIFY(!runTask(cubit.add(QStringLiteral("Nouveau"))));
        else if (method == "PATCH")
            runTask(cubit.update(id, QStringLiteral("Autre")));
        else
            runTask(cubit.remove(id));
        QCOMPARE(cubit.state(), before);
        // Taking the error also clears it: the first call returns it in the publish row, the
        // second finds nothing in any row.
        QCOMPARE(cubit.takeLastError().has_value(), keepsError);
        QVERIFY(!cubit.takeLastError());
    }

    void commentReadingAndOwnership()
    {
        ItemFixture f;
        QVERIFY(f.started);
        const QString mine = f.items.addComment(kItem, kMe, QStringLiteral("a"));
        const QString gone = f.items.addComment(kItem, kMe, QStringLiteral("b"));
        f.items.addComment(kItem, QStringLiteral("other"), QStringLiteral("c"));
        // Marks the comment without taking it out: the list still has three entries and the
        // deleted one keeps its place.
        f.items.markCommentDeleted(gone);
        ItemCommentsCubit cubit(*f.comments, kDrive, kItem);
        runTask(cubit.load());
        const QList<FileComment> comments = cubit.as<ItemCommentsLoaded>()->comments;
        QCOMPARE(comments.size(), 3);
        QVERIFY(comments[0].isEditableBy(kMe));
        QVERIFY(comments[1].deleted);
        QVERIFY(!comments[1].isEditableBy(kMe)); // deleted: not even for its author
        QVERIFY(!comments[2].isEditableBy(kMe));
        // With nobody signed in even an intact comment is not editable.
        QVERIFY(!comments[0].isEditableBy(std::nullopt));
        QCOMPARE(mine, comments[0].id);

        // Absent date: the epoch; missing author: the whole call fails, not as a Failure.
        const FileComment bare = CommentsRemoteDatasource::commentFromJson(
            QJsonObject { { "id", "x" }, { "itemId", "f1" }, { "authorUserId", "u" } });
        QCOMPARE(bare.createdAt.toSecsSinceEpoch(), 0);
        // Flags missing from the JSON read as false and a missing message as no value, so a sparse
        // row still gives a usable comment.
        QVERIFY(!bare.edited && !bare.deleted && !bare.message);
        f.service.on("GET", "/api/v1/drives/d1/items/f1/comments",
            FakeResponse::data(QJsonArray { QJsonObject { { "id", "x" }, { "itemId", "f1" } } }));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.comments->list(kDrive, kItem)));
        // A refused request takes the other way out: load() turns it into an error state and
        // throws nothing to the caller.
        f.service.on("GET", "/api/v1/drives/d1/items/f1/comments", FakeResponse::error(403, QStringLiteral("non")));
        ItemCommentsCubit failing(*f.comments, kDrive, kItem);
        runTask(failing.load());
        QVERIFY(failing.is<ItemCommentsError>());
    }

    void commentDatesFollowLocalTime()
    {
        // The time zone belongs to the process and not to the test, so the previous value is kept
        // and put back for the tests that follow.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Paris");
        // On 7 March Paris is still on winter time, UTC+1, so 08:05 UTC has to read 09:05. The day
        // and month are padded to two digits.
        const QDateTime at(QDate(2024, 3, 7), QTime(8, 5), Qt::UTC);
        QCOMPARE(collaboration::shortLocalDateTime(at), QStringLiteral("07/03/2024 09:05"));
        qputenv("TZ", zone);
    }

    // ---- tags

    void tagNamesSentAndRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("trimmed") << QStringLiteral("  projet  ") << QStringLiteral("projet");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        // The limit is 64 characters inclusive: this row is sent and the next, one longer, is not.
        QTest::newRow("64") << QString(64, 'a') << QString(64, 'a');
        QTest::newRow("65") << QString(65, 'a') << QString();
        // The length is measured after trimming: 66 characters are typed, 64 remain, and the tag
        // goes through.
        QTest::newRow("64 after trimming") << (QStringLiteral(" ") + QString(64, 'a') + " ") << QString(64, 'a');
    }
    void tagNamesSentAndRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ItemFixture f;
        QVERIFY(f.started);
        ItemTagsCubit cubit(*f.tags);
        // Needed even though no tag exists yet, since add() is ignored until a list is loaded.
        runTask(cubit.load(kDrive, kItem));
        runTask(cubit.add(kDrive, kItem, typed));
        const QList<RecordedRequest> posts = f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/tags");
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(posts.first().jsonObject(), QJsonObject({ { "name", sent } }));
            // The item started without tags, so the list afterwards is exactly the one name that
            // was sent.
            QCOMPARE(cubit.as<ItemTagsLoaded>()->tags, QList<FileTag> { FileTag { sent } });
        }
    }

    void tagRemovalIsOneSegment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("rawPath"); // empty: refused before sending
        // The name travels inside the path. Left as it is, its slash would split it into two
        // segments; as %2F it stays one, and the space becomes %20.
        QTest::newRow("slash and space") << QStringLiteral("a/b c") << QByteArray("/api/v1/drives/d1/items/f1/tags/a%2Fb%20c");
        // Percent-encoding cannot help here, because dots are ordinary characters in a URL and a
        // ".." segment is resolved away: .../f1/tags/.. would mean the item f1 itself. Such a name
        // has to be refused before a request is built.
        QTest::newRow("dot dot") << QStringLiteral("..") << QByteArray();
        QTest::newRow("dot") << QStringLiteral(".") << QByteArray();
        // Unencoded, the question mark would start a query and the hash a fragment, and only "a"
        // would be left as the tag's name.
        QTest::newRow("question mark") << QStringLiteral("a?b#c") << QByteArray("/api/v1/drives/d1/items/f1/tags/a%3Fb%23c");
    }
    void tagRemovalIsOneSegment()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, rawPath);
        ItemFixture f;
        QVERIFY(f.started);
        f.items.addTag(kItem, name);
        ItemTagsCubit cubit(*f.tags);
        runTask(cubit.load(kDrive, kItem));
        runTask(cubit.remove(kDrive, kItem, name));
        // Wider than the tags path on purpose of the dot rows: a DELETE leaving for another place
        // under the item would be counted as well.
        const QList<RecordedRequest> deletes = f.service.requestsTo("DELETE", "/api/v1/drives/d1/items/f1/*");
        if (rawPath.isEmpty()) {
            // No request went out, so the Validation failure can only have been raised on this
            // side and not by an answer.
            QVERIFY(deletes.isEmpty());
            QVERIFY(cubit.is<ItemTagsError>());
            QCOMPARE(cubit.as<ItemTagsError>()->failure.kind(), FailureKind::Validation);
        } else {
            QCOMPARE(deletes.size(), 1);
            // Compared undecoded, since a decoded path reads a/b in both the right and the wrong
            // case.
            QCOMPARE(deletes.first().rawPath, rawPath);
            QVERIFY(cubit.as<ItemTagsLoaded>()->tags.isEmpty());
        }
    }

    void tagReadingAndFailures()
    {
        // "tagName" is read when "name" is absent, and the colour has no effect on the result.
        QCOMPARE(TagRemoteDatasource::tagFromJson(QJsonObject { { "tagName", "x" }, { "color", "#fff" } }).name, "x");
        QCOMPARE(TagRemoteDatasource::tagFromJson(QJsonObject {}).name, QString());
        // A name of the wrong type throws, while a missing one just gives an empty string. A
        // lock's ownerUserId is more lenient: there a number becomes text.
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, TagRemoteDatasource::tagFromJson(QJsonObject { { "name", 3 } }));
        ItemFixture f;
        QVERIFY(f.started);
        ItemTagsCubit cubit(*f.tags);
        runTask(cubit.add(kDrive, kItem, QStringLiteral("avant"))); // not loaded: ignored
        QVERIFY(cubit.is<ItemTagsInitial>());
        runTask(cubit.load(kDrive, kItem));
        // Registered after the load, so the list is in place and only the add meets the 500.
        f.service.on("POST", "/api/v1/drives/d1/items/f1/tags", FakeResponse::error(500, QStringLiteral("panne")));
        runTask(cubit.add(kDrive, kItem, QStringLiteral("x")));
        QVERIFY(cubit.is<ItemTagsError>());
    }

    // ---- lock

    void lockStates_data()
    {
        QTest::addColumn<QJsonValue>("answer"); // undefined: 404
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("mine");
        const QJsonObject mine { { "ownerUserId", "me" }, { "token", "t" } };
        const QJsonObject theirs { { "ownerUserId", "other" } };
        // A 404 and a 200 with null data mean the same: the item has no lock, which is a loaded
        // state and not an error.
        QTest::newRow("404") << QJsonValue(QJsonValue::Undefined) << true << false << false;
        QTest::newRow("null data") << QJsonValue(QJsonValue::Null) << true << false << false;
        QTest::newRow("mine") << QJsonValue(mine) << true << true << true;
        QTest::newRow("another's") << QJsonValue(theirs) << true << true << false;
        QTest::newRow("no user") << QJsonValue(mine) << false << true << false;
        // Neither side has an id. Two absent ids must not count as equal, or a lock without an
        // owner would belong to a signed-out user.
        QTest::newRow("no owner, no user") << QJsonValue(QJsonObject {}) << false << true << false;
    }
    void lockStates()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, signedIn);
        QFETCH(bool, locked);
        QFETCH(bool, mine);
        ItemFixture f;
        QVERIFY(f.started);
        // An undefined answer is neither an object nor null, so no lock is set and the fake gives
        // its own 404.
        if (answer.isObject())
            f.items.setLock(kItem, answer.toObject());
        else if (answer.isNull())
            f.service.on("GET", "/api/v1/drives/d1/items/f1/lock", FakeResponse::data(QJsonValue::Null));
        ItemLockCubit cubit(*f.locks, [signedIn]() -> std::optional<QString> {
            return signedIn ? std::optional<QString>(kMe) : std::nullopt;
        });
        runTask(cubit.load(kDrive, kItem));
        // Null if the cubit is in another state, hence the check. It is read before the calls
        // below, which can replace the state it was taken from.
        const ItemLockLoaded* loaded = cubit.as<ItemLockLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->lock.has_value(), locked);
        QCOMPARE(loaded->isMine, mine);

        // Extending and unlocking need one's own lock; locking needs none.
        runTask(cubit.extend(kDrive, kItem));
        runTask(cubit.unlock(kDrive, kItem));
        // The lock is extended first and released second; the other way round there would be no
        // lock of one's own left to extend, and no PUT in the "mine" row.
        QCOMPARE(f.service.requestsTo("PUT", "/api/v1/drives/d1/items/f1/lock").size(), mine ? 1 : 0);
        QCOMPARE(f.service.requestsTo("DELETE", "/api/v1/drives/d1/items/f1/lock").size(), mine ? 1 : 0);
        runTask(cubit.lock(kDrive, kItem));
        // In the "mine" row unlock() has just released the lock, so the item is free and one POST
        // goes out. It is held back only where someone else's lock, or one that cannot be tied to
        // the user, still stands.
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/lock").size(), locked && !mine ? 0 : 1);
    }

    void lockFieldsDefaultsAndFailures()
    {
        const QByteArray zone = qgetenv("TZ");
        // With local time equal to UTC, the hour shown below is the one written in the JSON.
        qputenv("TZ", "UTC");
        // The fraction is cut and not rounded, 300.7 giving 300; the numeric owner becomes "42";
        // and an unreadable date counts as absent, where a comment's missing date reads as the
        // epoch.
        const FileLock bare = LockRemoteDatasource::lockFromJson(
            QJsonObject { { "timeoutSeconds", 300.7 }, { "ownerUserId", 42 }, { "expiresAt", "pas une date" } });
        QCOMPARE(bare.scope, QStringLiteral("EXCLUSIVE"));
        QCOMPARE(bare.type, QStringLiteral("WRITE"));
        QCOMPARE(bare.depth, QStringLiteral("0"));
        QCOMPARE(bare.timeoutSeconds, 300);
        QCOMPARE(bare.ownerUserId, QStringLiteral("42"));
        QVERIFY(!bare.expiresAt && !bare.createdAt);
        const FileLock dated = LockRemoteDatasource::lockFromJson(QJsonObject { { "expiresAt", "2024-03-07T09:05:00Z" } });
        QCOMPARE(collaboration::shortLocalDateTime(*dated.expiresAt), QStringLiteral("07/03/2024 09:05"));
        qputenv("TZ", zone);

        ItemFixture f;
        QVERIFY(f.started);
        ItemLockCubit cubit(*f.locks, [] { return std::optional<QString>(kMe); });
        runTask(cubit.load(kDrive, kItem));
        // unlock() sends nothing without a lock of one's own, so this step is what lets the 409
        // below be met at all.
        runTask(cubit.lock(kDrive, kItem));
        QVERIFY(cubit.as<ItemLockLoaded>()->isMine);
        f.service.on("DELETE", "/api/v1/drives/d1/items/f1/lock", FakeResponse::error(409, QStringLiteral("occupe")));
        runTask(cubit.unlock(kDrive, kItem));
        QVERIFY(cubit.is<ItemLockError>());
        // A 500 must not be taken for "no lock", as a 404 is.
        f.service.on("GET", "/api/v1/drives/d1/items/f1/lock", FakeResponse::error(500, QStringLiteral("panne")));
        ItemLockCubit failing(*f.locks, {});
        runTask(failing.load(kDrive, kItem));
        QVERIFY(failing.is<ItemLockError>());
    }

    // ---- versions

    void versionDefaults()
    {
        ItemFixture f;
        QVERIFY(f.started);
        // Three entries come in and two versions come out: the bare 7 is not an object and is
        // skipped without failing the list, while the empty object is kept and filled with
        // defaults.
        f.service.on("GET", "/api/v1/drives/d1/items/f1/versions",
            FakeResponse::data(QJsonArray { QJsonObject {}, QJsonObject { { "sizeBytes", 2048 }, { "etag", "e" } }, 7 }));
        const QList<FileVersion> versions = runTask(f.versions->list(kDrive, kItem));
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].versionNumber, 1);
        QCOMPARE(versions[0].sizeBytes, 0);
        // The missing date becomes the clock's current time, which the test can compare exactly
        // because the clock is the fixture's.
        QCOMPARE(versions[0].createdAt, f.clock.nowUtc());
        QVERIFY(!versions[0].pinned && !versions[0].createdBy);
        QCOMPARE(versions[1].sizeBytes, 2048);
        // The etag serves as the content hash when the entry carries no hash of its own.
        QCOMPARE(versions[1].contentHash, QStringLiteral("e"));
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/drives/d1/items/f1/versions").first().queryItem("size"), "100");
    }

    void pinUnpinRestoreThenReload()
    {
        ItemFixture f;
        QVERIFY(f.started);
        // start() creates version 1 and each replace() adds the next number, so versions 1 and 2
        // exist here.
        f.history.start(kItem, "un");
        f.history.replace(kItem, "deux");
        FakePlatformPaths paths(QDir::tempPath());
        VersionsCubit cubit(*f.versions, paths);
        runTask(cubit.load(kDrive, kItem));
        QCOMPARE(cubit.as<VersionsLoaded>()->versions.size(), 2);
        runTask(cubit.setPinned(kDrive, kItem, 1, true));
        QCOMPARE(f.items.pinnedVersions(), QSet<QString> { "f1/1" });
        runTask(cubit.setPinned(kDrive, kItem, 1, false));
        QVERIFY(f.items.pinnedVersions().isEmpty());
        runTask(cubit.restore(kDrive, kItem, 1));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/versions/1/restore").size(), 1);
        // One listing for the load and one after each of the pin, the unpin and the restore.
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/drives/d1/items/f1/versions").size(), 4);
        QVERIFY(cubit.is<VersionsLoaded>());
        f.service.on("POST", "/api/v1/drives/d1/items/f1/versions/:n/restore", FakeResponse::error(403, "non"));
        runTask(cubit.restore(kDrive, kItem, 2));
        // A failed restore replaces the loaded list with the error state, unlike a failed comment
        // change, which brings the thread back.
        QVERIFY(cubit.is<VersionsError>());
    }

    // Names from the service are saved as one segment of the versions folder, or under
    // "version.bin": never elsewhere, never failing for the name's sake. Every part of
    // the name stays, what a file name cannot hold as "_".
    void savedNames_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("saved");
        QTest::newRow("unsafe characters") << QStringLiteral("Rapport: T1.docx") << QStringLiteral("v3_Rapport_ T1.docx");
        QTest::newRow("colon and slash") << QStringLiteral("Rapport: T1/T2.docx") << QStringLiteral("v3_Rapport_ T1_T2.docx");
        QTest::newRow("folder part") << QStringLiteral("a/b.txt") << QStringLiteral("v3_a_b.txt");
        QTest::newRow("backslash") << QStringLiteral("a\\b.txt") << QStringLiteral("v3_a_b.txt");
        // The separators become "_" and the dots stay, so the result is an ordinary file name with
        // nothing left to climb.
        QTest::newRow("climbing") << QStringLiteral("../../x") << QStringLiteral("v3_.._.._x");
        QTest::newRow("climbing by backslashes") << QStringLiteral("..\\..\\x") << QStringLiteral("v3_.._.._x");
        QTest::newRow("absolute") << QStringLiteral("/etc/x") << QStringLiteral("v3__etc_x");
        QTest::newRow("blanks around") << QStringLiteral("  plan.pdf  ") << QStringLiteral("v3_plan.pdf");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("v3_version.bin");
        // Six reserved characters give six underscores after the one of the prefix. Such a name is
        // not blank, so it does not fall back to version.bin.
        QTest::newRow("all reserved") << QStringLiteral("*?\"<>|") << QStringLiteral("v3_______");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("v3_version.bin");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("v3_version.bin");
        // The length is passed because the text has a NUL as its second character and would
        // otherwise end there. Control characters are dropped, not turned into "_".
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.txt", 7) << QStringLiteral("v3_ab.txt");
        QTest::newRow("line break") << QStringLiteral("a\nb.txt") << QStringLiteral("v3_ab.txt");
        // U+202E makes the text after it display from right to left, so this name would look like
        // photoexe.jpg; the character is removed and the real extension shows.
        QTest::newRow("bidi override") << QStringLiteral("photo\u202Egpj.exe") << QStringLiteral("v3_photogpj.exe");
        // CON is a reserved device name on Windows. It gets an underscore of its own, although the
        // v3_ prefix already precedes it.
        QTest::newRow("device name") << QStringLiteral("CON") << QStringLiteral("v3__CON");
        QTest::newRow("trailing dot and space") << QStringLiteral("notes. ") << QStringLiteral("v3_notes");
        // 255 bytes to a file name: 300 bytes of accents are cut, the extension kept.
        QTest::newRow("300 bytes") << QString(150, QChar(0xE9)) + ".txt" << "v3_" + QString(108, QChar(0xE9)) + ".txt";
    }
    // In the last row é takes two bytes in UTF-8, so the 108 that are kept make 216 bytes. With 3
    // for "v3_" and 4 for ".txt" the name comes to 223 bytes, below the limit of 255, and no
    // character is cut in half.
    void savedNames()
    {
        QFETCH(QString, itemName);
        QFETCH(QString, saved);
        ItemFixture f;
        QVERIFY(f.started);
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        paths.setDocumentsDir(root.filePath(QStringLiteral("Documents")));
        f.history.start(kItem, "v1");
        f.history.replace(kItem, "v2");
        f.history.replace(kItem, "v3");
        VersionsCubit cubit(*f.versions, paths);
        // The item's name comes before its id in this call. Both are strings, so swapping them
        // would compile. No load() is needed first.
        const QString path = runTask(cubit.downloadToDocuments(kDrive, itemName, kItem, 3));
        const QString folder = QDir(paths.documentsDir()).filePath(QStringLiteral("korvane/versions"));
        QCOMPARE(path, QDir(folder).filePath(saved));
        // Hidden files are listed too, so a temporary file left under a dotted name would show.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { saved });
        QStringList everything;
        // Looks through the whole root, not just the target folder: a name climbing two levels
        // from Documents/korvane/versions would land in Documents and be found here.
        QDirIterator all(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (all.hasNext())
            everything << all.next();
        QCOMPARE(everything, QStringList { path });
    }

    // A second save of the same name takes a free name; a failed one leaves the saved
    // files as they were and nothing beside them.
    void savingNeverOverwrites()
    {
        ItemFixture f;
        QVERIFY(f.started);
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        paths.setDocumentsDir(root.filePath(QStringLiteral("Documents")));
        f.history.start(kItem, "premier");
        f.history.replace(kItem, "second contenu");
        VersionsCubit cubit(*f.versions, paths);
        const QString first = runTask(cubit.downloadToDocuments(kDrive, QStringLiteral("a.txt"), kItem, 2));
        const QString second = runTask(cubit.downloadToDocuments(kDrive, QStringLiteral("a.txt"), kItem, 2));
        const QString folder = QDir(paths.documentsDir()).filePath(QStringLiteral("korvane/versions"));
        QCOMPARE(first, QDir(folder).filePath(QStringLiteral("v2_a.txt")));
        // The number goes before the extension, so the second file keeps its type.
        QCOMPARE(second, QDir(folder).filePath(QStringLiteral("v2_a (1).txt")));
        for (const QString& path : { first, second }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("second contenu"));
        }
        // The connection breaks after 100 of the 4096 bytes, so a download has begun when it
        // fails. The pattern takes any version number.
        f.service.on("GET", "/api/v1/drives/d1/items/f1/versions/:n/content",
            FakeResponse::raw(200, QByteArray(4096, 'x'), "application/octet-stream").resetAfter(100));
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(cubit.downloadToDocuments(kDrive, QStringLiteral("a.txt"), kItem, 2)));
        // Sorted by name, "v2_a (1).txt" comes first because a space sorts before a dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({ "v2_a (1).txt", "v2_a.txt" }));
        // The broken answer still applies here. No file for "b" exists yet, so a partial one would
        // raise the count to three.
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(cubit.downloadToDocuments(kDrive, QStringLiteral("b"), kItem, 9)));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the code moc generates for it must be included
// below, after the class is complete.
KORVANE_TEST(ItemCollaborationTest)
#include "item_collaboration_test.moc"
