#include "desktop/instance_lock.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace korvane;

namespace {

mode_t permissionBits(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

bool isAcquired(const InstanceLock::Outcome& outcome)
{
    return std::holds_alternative<std::unique_ptr<InstanceLock>>(outcome);
}

} // namespace

class InstanceLockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One holder per data folder: a second open of the same file is refused while the
    // first lives, and the lock is free again once it is gone. A missing data folder is
    // made private to its user, the lock file readable by its owner only.
    void oneHolderPerFolder()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString folder = temp.filePath(QStringLiteral("share/korvane"));

        InstanceLock::Outcome first = InstanceLock::acquire(folder);
        QVERIFY(isAcquired(first));
        const QString lockFile = std::get<std::unique_ptr<InstanceLock>>(first)->filePath();
        QCOMPARE(lockFile, QDir(folder).filePath(InstanceLock::fileName));
        QCOMPARE(permissionBits(folder), mode_t(0700));
        QCOMPARE(permissionBits(lockFile), mode_t(0600));

        QVERIFY(std::holds_alternative<InstanceLock::Held>(InstanceLock::acquire(folder)));
        // Another data folder is another engine's.
        QVERIFY(isAcquired(InstanceLock::acquire(temp.filePath(QStringLiteral("other")))));

        first = InstanceLock::Held {};
        QVERIFY(isAcquired(InstanceLock::acquire(folder)));
    }

    // A lock file that is a link is someone else's doing: neither followed nor locked.
    void aLinkedLockFileIsRefused()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString folder = temp.filePath(QStringLiteral("korvane"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = temp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(target, QDir(folder).filePath(InstanceLock::fileName)));

        const InstanceLock::Outcome outcome = InstanceLock::acquire(folder);
        QVERIFY(std::holds_alternative<InstanceLock::Failed>(outcome));
        QVERIFY(!std::get<InstanceLock::Failed>(outcome).reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }
};

KORVANE_TEST(InstanceLockTest)

#include "instance_lock_test.moc"
