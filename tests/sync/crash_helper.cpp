// Child process of the mirror crash test: runs the first pull of the crash tree into
// the sync folder under the given root and stops at the asked point (after a partial
// file is complete, after a rename into place, or inside a journal transaction), says
// so on stdout and waits to be killed.
#include "features/sync/application/mirror_downloader.h"
#include "support/pause_for_kill.h"
#include "sync/crash_tree.h"
#include "sync/mirror_fixture.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

using namespace korvane;
using namespace korvane::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QByteArray stage = argv[2];
    MirrorFixture fixture(root);
    if (!fixture.start())
        return 3;
    FakeMirrorTree tree(fixture.service, QStringLiteral("d1"), QStringLiteral("root"));
    buildCrashTree(tree);
    int written = 0;
    fixture.engine->downloader().setStageObserver([&](MirrorDownloader::Stage reached, const QString&) {
        const bool wanted = (stage == "temporary" && reached == MirrorDownloader::Stage::temporaryWritten)
            || (stage == "renamed" && reached == MirrorDownloader::Stage::renamed);
        if (wanted && ++written == 15)
            pauseForKill();
    });
    fixture.startAndPull(tree);
    if (stage != "transaction")
        return 4; // the pull was expected to stop
    // The pull is done and its journal written; a rewrite of the journal is cut short
    // before it commits.
    sqlite3* db = nullptr;
    if (sqlite3_open(QDir(root).filePath(QStringLiteral("korvane.db")).toUtf8().constData(), &db) != SQLITE_OK)
        return 5;
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db,
            "BEGIN IMMEDIATE; DELETE FROM local_mirror_journal;"
            " INSERT INTO local_mirror_journal SELECT * FROM local_mirror_journal WHERE 0;",
            nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return 6;
    pauseForKill();
    return 7;
}
