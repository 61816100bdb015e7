/*
 * Puts two files and a nested folder in a temporary directory, hands their paths to
 * DroppedUploads::sort together with one path that does not exist, and compares the three lists
 * that come back.
 */
#include "features/upload/application/dropped_uploads.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;

// What a drop of local paths becomes, over real files and folders.
class DroppedUploadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filesFoldersAndTheRest()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Opening for writing is enough to create the file. It stays empty, and an empty file
        // still counts as one to upload.
        const auto touch = [&dir](const QString& name) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        // A name that a percent-decoding would turn into "rapport final.pdf".
        touch(QStringLiteral("rapport%20final.pdf"));
        touch(QStringLiteral("notes.txt"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Photos/2026")));

        const DroppedUploads dropped = DroppedUploads::sort(
            { dir.filePath(QStringLiteral("rapport%20final.pdf")), dir.filePath(QStringLiteral("Photos")),
                dir.filePath(QStringLiteral("missing.doc")), dir.filePath(QStringLiteral("notes.txt")) });

        // The files keep their order from the drop once the folder and the missing path are taken
        // out. The name is the last part of the path, with "%20" kept as three plain characters.
        QCOMPARE(dropped.files,
            (QList<UploadCandidate> {
                { dir.filePath(QStringLiteral("rapport%20final.pdf")), QStringLiteral("rapport%20final.pdf") },
                { dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("notes.txt") } }));
        QCOMPARE(dropped.folders, QStringList { dir.filePath(QStringLiteral("Photos")) });
        QCOMPARE(dropped.ignored, QStringList { dir.filePath(QStringLiteral("missing.doc")) });
    }
};

KORVANE_TEST(DroppedUploadsTest)
#include "dropped_uploads_test.moc"
