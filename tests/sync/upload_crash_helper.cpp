// Child process of the upload kill-point test: a mirror with the application's upload
// queue, in the home given, over the drive served at the given address. It fills its sync
// folder with new files, lets the mirror queue them all, and stops once the given number
// of uploads has finished: it says so on stdout and waits to be killed, the other files
// still queued.
#include "support/pause_for_kill.h"
#include "sync/upload_crash_client.h"

#include <QCoreApplication>
#include <QFile>

using namespace korvane;
using namespace korvane::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QUrl service(QString::fromLocal8Bit(argv[2]));
    const int files = QByteArray(argv[3]).toInt();
    const int stopAfter = QByteArray(argv[4]).toInt();
    UploadingMirrorClient client(home, service);
    for (int i = 1; i <= files; ++i) {
        QFile file(QDir(client.syncRoot()).filePath(QStringLiteral("up-%1.bin").arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("contenu ") + QByteArray::number(i)) <= 0)
            return 3;
    }
    int finished = 0;
    QObject::connect(client.queue.get(), &UploadQueueCubit::completed, &app, [&finished, stopAfter] {
        if (++finished == stopAfter)
            pauseForKill();
    });
    client.start();
    app.exec();
    return 4; // the uploads were expected to stop
}
