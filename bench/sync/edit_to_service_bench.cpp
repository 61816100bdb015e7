// From saving an edit of a mirrored file to the service holding the new bytes, in the
// application as start-up composes it (the mirror's watcher and change pipeline, the
// outbox, the cycles of the sync status holder with their change stream), signed in
// against the loopback HTTPS fake service. Each edit rewrites the file whole, as an
// editor saves; the clock stops when the service's copy of the item holds those bytes.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "desktop/korva_tray_service.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/local_folder_service.h"
#include "support/fake_delta_journal.h"
#include "support/fake_upload_server.h"
#include "sync/fake_mirror_tree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr int kGoalMs = 5000;
constexpr int kGiveUpMs = 300'000;

QCoro::Task<> signInForBench(AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Quiet seconds between two saves of a user; at least 3 s, so that the mirror's own last
// write has left its echo hold.
void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt >= 0 && runsAt + 1 < arguments.size() ? arguments.at(runsAt + 1).toInt() : 5;

    RootFixture f;
    if (!f.start())
        qFatal("the fake service could not start");
    f.answerSignIn(QStringLiteral("u-1"));
    f.service.setBodiesLogged(false);
    f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
    FakeMirrorTree tree(f.service, QStringLiteral("d-me"), QStringLiteral("root-d-me"));
    tree.addFolder(QStringLiteral("f1"), QStringLiteral("root-d-me"), QStringLiteral("Documents"));
    tree.addFile(QStringLiteral("a1"), QStringLiteral("f1"), QStringLiteral("notes.txt"), "bonjour\n");
    tree.serveContentUpdates(f.service);
    FakeDeltaJournal journal(QStringLiteral("d-me"));
    journal.put(QStringLiteral("f1"), { { "name", "Documents" }, { "itemType", "FOLDER" }, { "parentId", "root-d-me" } });
    journal.serve(f.service);
    FakeUploadServer uploads(f.service);
    f.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/sync/stream"), FakeResponse::eventStream());

    KorvaTrayService& tray = f.locator->get<KorvaTrayService>();
    tray.initialize();
    KorvaneApp window(rootViewDependencies(*f.locator));
    window.resize(1100, 760);
    window.show();
    runTask(signInForBench(&f.locator->get<AuthCubit>()));
    SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
    if (!waitUntil([&] { return status.state().lastSyncAt.has_value(); }, 60000))
        qFatal("no first sync cycle");
    const QString syncFolder = f.locator->get<LocalFolderService>().currentPath();
    const QString mirrored = QDir(syncFolder).filePath(QStringLiteral("Documents/notes.txt"));
    if (!waitUntil([&] { return bytesOf(mirrored) == "bonjour\n"; }, 60000))
        qFatal("the file was not mirrored");

    std::vector<qint64> latencies;
    QByteArray content = "bonjour\n";
    for (int run = 1; run <= runs; ++run) {
        // The edits fall at different points between two cycles: were they all made the
        // same time after the last arrival, a periodic cycle would give one figure only.
        idle(3000 + (run - 1) * 12'000 % 60'000);
        content += "ligne " + QByteArray::number(run) + '\n';
        QElapsedTimer timer;
        timer.start();
        QFile file(mirrored);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write the mirrored file");
        file.close();
        const bool arrived
            = waitUntil([&] { return tree.node(QStringLiteral("a1")).content == content; }, kGiveUpMs);
        const qint64 elapsed = timer.elapsed();
        std::printf("edit %d: %s after %lld ms\n", run, arrived ? "on the service" : "NOT on the service",
            static_cast<long long>(elapsed));
        std::fflush(stdout);
        if (!arrived)
            return 3;
        latencies.push_back(elapsed);
    }
    std::vector<qint64> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const qint64 median = sorted.at(sorted.size() / 2);
    std::printf("save to service: median %lld ms, min %lld ms, max %lld ms over %d edits (goal under %d ms)\n",
        static_cast<long long>(median), static_cast<long long>(sorted.front()), static_cast<long long>(sorted.back()),
        runs, kGoalMs);
    return median < kGoalMs ? 0 : 2;
}
