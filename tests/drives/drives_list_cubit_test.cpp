/*
 * Follows DrivesListCubit through a load: initial state, loading, then the drives or an error. A
 * test sets the answer for the list path, builds a cubit on the fixture's repository and runs
 * load() to its end. The last two tests delay the answer by 20 ms, so that the cubit is closed or
 * destroyed while the request is still under way.
 */
#include "drives_fixture.h"
#include "features/drives/application/drives_list_cubit.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class DrivesListCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

    void serveList(const FakeResponse& response) { f->service.on("GET", QStringLiteral("/api/v1/drives"), response); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void loadPublishesLoadingThenDrivesInServiceOrder()
    {
        serveList(FakeResponse::data(QJsonArray { driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL")),
            QStringLiteral("not a drive"), orgDriveJson(QStringLiteral("o1"), QStringLiteral("org-1")) }));
        DrivesListCubit cubit(*f->repository);
        QVERIFY(cubit.is<DrivesListInitial>());
        // Gets one entry per state change, so { true, false } means exactly two changes: loading
        // first, then the final state.
        QList<bool> loadingSeen;
        connect(
            &cubit, &StateHolderBase::stateChanged, this, [&] { loadingSeen.append(cubit.is<DrivesListLoading>()); });

        runTask(cubit.load());

        QCOMPARE(loadingSeen, QList<bool>({ true, false }));
        const auto* loaded = cubit.as<DrivesListLoaded>();
        QVERIFY(loaded);
        // The text entry between the two drives is dropped, leaving two of three.
        QCOMPARE(loaded->drives.size(), 2);
        QCOMPARE(loaded->drives.at(0).id, QStringLiteral("p1"));
        QCOMPARE(loaded->drives.at(1).organizationId, std::optional<QString>(QStringLiteral("org-1")));
    }

    void unusableAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The kind travels as an int so that -1 can mark the row that succeeds.
        QTest::addColumn<int>("errorKind"); // -1: loaded with no drive
        QTest::newRow("data is not a list")
            << QByteArray(R"({"data":{"id":"p1"}})") << 200 << int(FailureKind::Unknown);
        QTest::newRow("empty body") << QByteArray() << 200 << int(FailureKind::Unknown);
        // A real empty list is a success, unlike an empty body, which must show as an error.
        QTest::newRow("empty list") << QByteArray(R"({"data":[]})") << 200 << -1;
        QTest::newRow("server error") << QByteArray(R"({"message":"boom"})") << 500 << int(FailureKind::Server);
        // A malformed drive is not a Failure: it is shown as an unknown one.
        QTest::newRow("drive without id")
            << QByteArray(R"({"data":[{"name":"x"}]})") << 200 << int(FailureKind::Unknown);
    }
    void unusableAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, errorKind);
        serveList(FakeResponse::raw(status, body, "application/json"));
        DrivesListCubit cubit(*f->repository);

        runTask(cubit.load());

        if (errorKind < 0) {
            // The whole state is compared, so a default DrivesListLoaded must equal the result of
            // an empty list.
            QCOMPARE(cubit.state(), DrivesListState(DrivesListLoaded {}));
            return;
        }
        const auto* error = cubit.as<DrivesListError>();
        QVERIFY(error);
        QCOMPARE(int(error->failure.kind()), errorKind);
    }

    // The screen went away while the list was on its way.
    void nothingIsPublishedAfterClose()
    {
        serveList(FakeResponse::data(QJsonArray { driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL")) })
                      .withDelay(20));
        DrivesListCubit cubit(*f->repository);
        // The coroutine starts running at the call and suspends while waiting for the answer, so
        // the loading state is already out before close().
        QCoro::Task<> loading = cubit.load();
        cubit.close();
        // Created after close(), so the earlier change to loading is not counted and one change
        // from here on fails the test.
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        runTask(std::move(loading));
        QCOMPARE(changes.count(), 0);
        // The state stays where it was at the moment of closing.
        QVERIFY(cubit.is<DrivesListLoading>());
    }

    void deletedHolderIsNotTouchedWhenTheAnswerArrives()
    {
        // An error answer sends the resumed coroutine down its failure path, where it must not
        // reach for the destroyed cubit either.
        serveList(FakeResponse::error(500, QStringLiteral("boom")).withDelay(20));
        auto cubit = std::make_unique<DrivesListCubit>(*f->repository);
        QCoro::Task<> loading = cubit->load();
        // The task is a separate object, so it outlives the cubit and can still be run to its end
        // below.
        cubit.reset();
        runTask(std::move(loading));
        // Shows that the request had really gone out, so the deletion took place during a load and
        // not before one.
        QCOMPARE(f->service.requests().size(), 1);
    }
};

KORVANE_TEST(DrivesListCubitTest)
#include "drives_list_cubit_test.moc"
