// Child process of the outbox kill-point test: queues one content update of each of the
// files "sync/notes.txt", "sync/a.txt" and "sync/b.txt" under the given root and drains the
// outbox against a service of its own. The service stores the first content that reaches
// it (in service_content.bin under the root, the item's id in service_item.txt) and, before
// it answers, the process says so on stdout and waits to be killed: that upload is
// committed, its outbox entry still in flight and the others waiting their turn.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/sync_journal_store.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/outbox_push_service.h"
#include "services/network/http_client.h"
#include "support/fake_drive_tree.h"
#include "support/fake_service.h"
#include "support/pause_for_kill.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>

using namespace korvane;
using namespace korvane::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    FakeService service;
    if (!service.start())
        return 3;
    FakeDriveTree tree(QStringLiteral("d1"));
    const QString folder = tree.addFolder(tree.rootId(), QStringLiteral("Docs"));
    QStringList files;
    for (const QString& name : { QStringLiteral("notes.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt") })
        files.append(tree.addFile(folder, name, QStringLiteral("text/plain"), 3));
    tree.serve(service);
    service.on("PUT", QStringLiteral("/api/v1/drives/d1/items/:itemId/content"), [&root](const RecordedRequest& r) {
        QFile item(root.filePath(QStringLiteral("service_item.txt")));
        if (item.open(QIODevice::WriteOnly))
            item.write(r.params.value(QStringLiteral("itemId")).toUtf8());
        item.close();
        QFile committed(root.filePath(QStringLiteral("service_content.bin")));
        if (committed.open(QIODevice::WriteOnly)) {
            committed.write(r.body);
            committed.flush();
        }
        committed.close();
        pauseForKill();
        return FakeResponse::noContent();
    });

    ManualClock clock;
    HttpClientOptions options;
    options.baseUrl = service.baseUrl();
    HttpClient http(options);
    AppDatabase database(root.filePath(QStringLiteral("korvane_files.sqlite")));
    for (const QString& file : files) {
        const QString name = tree.item(file).value(QStringLiteral("name")).toString();
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = file,
            .driveId = QStringLiteral("d1"),
            .name = name,
            .kind = QStringLiteral("file"),
            .createdAt = clock.nowUtc(),
            .updatedAt = clock.nowUtc() });
        item.parentId = folder;
        item.localDirty = true;
        item.syncStatus = QStringLiteral("pending");
        runTask(database.upsertItem(std::move(item)));
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QStringLiteral("op-") + name,
            .driveId = QStringLiteral("d1"),
            .opType = QStringLiteral("update_content"),
            .createdAt = clock.nowUtc() });
        entry.itemId = file;
        entry.payload = QStringLiteral(R"({"localPath":"%1","mimeType":"text/plain"})")
                            .arg(root.filePath(QStringLiteral("sync/") + name));
        runTask(database.appendJournal(std::move(entry)));
    }

    FilesRemoteDatasource remote(http, clock);
    FilesRepositoryImpl repository(remote, clock);
    SyncJournalStore outbox(database);
    OutboxPushService push(outbox, repository, clock);
    runTask(push.drain());
    return 4; // the drain was expected to stop inside the upload
}
