/*
 * Runs the folder upload over real directory trees, with the remote side replaced by two callbacks
 * that write into a recorder. The service asks the first callback for each remote folder and gets
 * back an id, then hands the files to the second with the id of their parent. Each test builds a
 * tree, runs the upload to its end, and compares the result's counts and failed paths, in some
 * cases with what the recorder saw. The recorder must outlive the upload, since the callbacks keep
 * a pointer to it.
 */
#include "features/upload/application/folder_upload_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <stdexcept>

using namespace korvane;
using namespace korvane::test;

namespace {

// Records what the service asks for; folder names listed in refuse fail.
struct FolderUploadRecorder {
    QStringList createdNames;
    QHash<QString, QString> parentOfFile; // local path -> remote parent
    QStringList refuse;
    // Grows only for accepted folders, so the number in an id is the folder's rank of creation.
    int nextId = 1;
};

// The name is taken by value because a coroutine may still run after its caller's arguments are
// gone. The throw is stored in the task and comes out where the service awaits it, as a remote
// refusal would. Creating a, b and c in turn gives r1-a, r2-b and r3-c.
QCoro::Task<QString> recordFolder(FolderUploadRecorder* recorder, QString name)
{
    if (recorder->refuse.contains(name))
        throw std::runtime_error("NAME_CONFLICT");
    recorder->createdNames.append(name);
    co_return QStringLiteral("r%1-%2").arg(recorder->nextId++).arg(name);
}

QCoro::Task<std::vector<std::exception_ptr>> recordFiles(FolderUploadRecorder* recorder, std::vector<UploadRequest> files)
{
    for (const UploadRequest& file : files)
        recorder->parentOfFile.insert(file.localPath, file.parentId);
    // One null exception_ptr per file, which stands for success: files never fail in these tests,
    // only folders do.
    co_return std::vector<std::exception_ptr>(files.size());
}

FolderUploadService serviceFor(FolderUploadRecorder& recorder)
{
    // The callbacks copy this pointer, so they write into the test's own recorder even after this
    // function has returned.
    FolderUploadRecorder* r = &recorder;
    return FolderUploadService([r](QString, QString, QString name) { return recordFolder(r, std::move(name)); },
        [r](std::vector<UploadRequest> files) { return recordFiles(r, std::move(files)); });
}

void touch(const QString& path)
{
    // Opening creates the file but not its folder, so the tree must be made first.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class FolderUploadServiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs before each test, but m_dir belongs to the whole object: trees stay on disk from one
    // test to the next. Were a/g.txt of failedFolderSkipsWhatIsBelow() there first,
    // treeIsCreatedParentsFirst() would queue 2 files instead of 1.
    void init() { QVERIFY(m_dir.isValid()); }

    void emptyFolder()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("top")));
        FolderUploadRecorder recorder;
        // The service is a temporary that lives to the end of this statement, so runTask() has to
        // finish the upload inside it.
        const FolderUploadResult result
            = runTask(serviceFor(recorder).upload(QStringLiteral("d"), QStringLiteral("p"), m_dir.filePath("top")));
        QCOMPARE(result.foldersCreated, 1);
        QCOMPARE(result.filesQueued, 0);
        QVERIFY(result.failedPaths.isEmpty());
    }

    void treeIsCreatedParentsFirst()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a/b/c")));
        touch(m_dir.filePath(QStringLiteral("a/b/c/f.txt")));
        // Links are neither created, queued nor listed.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("a/b")), m_dir.filePath(QStringLiteral("a/link"))));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("a/b/c/f.txt")), m_dir.filePath(QStringLiteral("a/f-link"))));
        FolderUploadRecorder recorder;
        const FolderUploadResult result
            = runTask(serviceFor(recorder).upload(QStringLiteral("d"), QStringLiteral("p"), m_dir.filePath("a")));
        QCOMPARE(recorder.createdNames, (QStringList { "a", "b", "c" }));
        QCOMPARE(result.foldersCreated, 3);
        QCOMPARE(result.filesQueued, 1);
        QVERIFY(result.failedPaths.isEmpty());
        // The file went under the id returned for c, the third folder created, not under the
        // starting parent p.
        QCOMPARE(recorder.parentOfFile.value(m_dir.filePath(QStringLiteral("a/b/c/f.txt"))), QStringLiteral("r3-c"));
    }

    void failedFolderSkipsWhatIsBelow()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a/b/c")));
        touch(m_dir.filePath(QStringLiteral("a/b/c/f.txt")));
        touch(m_dir.filePath(QStringLiteral("a/g.txt")));
        FolderUploadRecorder recorder;
        recorder.refuse = QStringList { QStringLiteral("b") };
        const FolderUploadResult result
            = runTask(serviceFor(recorder).upload(QStringLiteral("d"), QStringLiteral("p"), m_dir.filePath("a")));
        // Only a is created, and g.txt directly in it is still queued. The refusal of b lists b
        // itself and the file below it; the folder c in between is neither asked for nor listed.
        QCOMPARE(result.foldersCreated, 1);
        QCOMPARE(result.filesQueued, 1);
        QCOMPARE(result.failedPaths,
            (QStringList { m_dir.filePath(QStringLiteral("a/b")), m_dir.filePath(QStringLiteral("a/b/c/f.txt")) }));
    }

    void topFolderRefused()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a/b")));
        FolderUploadRecorder recorder;
        recorder.refuse = QStringList { QStringLiteral("a") };
        const FolderUploadResult result
            = runTask(serviceFor(recorder).upload(QStringLiteral("d"), QStringLiteral("p"), m_dir.filePath("a")));
        QCOMPARE(result.foldersCreated, 0);
        // With the top refused, its path alone is reported: the subfolder b gets no entry of its
        // own.
        QCOMPARE(result.failedPaths, QStringList { m_dir.filePath(QStringLiteral("a")) });
        QVERIFY(recorder.createdNames.isEmpty());
    }
};

KORVANE_TEST(FolderUploadServiceTest)
#include "folder_upload_service_test.moc"
