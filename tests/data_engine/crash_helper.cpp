// Child process of the crash-safety test: stops in the middle of a schema upgrade or
// of a large batch, says so on stdout, and waits to be killed.
#include "data_engine/db_connection.h"
#include "data_engine/table_types.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <cstring>

using namespace korvane;

static void pauseForKill()
{
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    for (;;) {
        if (std::getchar() == EOF)
            std::abort(); // the parent went away without killing us
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    DbConnection db(path);
    if (std::strcmp(argv[1], "upgrade") == 0) {
        // Stop right after the column is added, before the version is written.
        db.setMigrationObserver([](const QString& statement) {
            if (statement.contains(QLatin1String("ADD COLUMN")))
                pauseForKill();
        });
        db.ensureOpen();
        return 3; // the upgrade was expected to stop
    }
    if (std::strcmp(argv[1], "batch") == 0) {
        db.ensureOpen();
        const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
                db.upsert<DriveItemsTable>(DriveItemsCompanion::insert({
                    .id = QStringLiteral("batch-%1").arg(i),
                    .driveId = QStringLiteral("d1"),
                    .name = QStringLiteral("f%1").arg(i),
                    .kind = QStringLiteral("file"),
                    .createdAt = now,
                    .updatedAt = now,
                }));
                if (i == count / 2)
                    pauseForKill();
            }
        });
        return 3;
    }
    return 2;
}
