/*
 * Checks which objects may become the process-wide virtual files platform, and that starting files
 * on demand over the no-op bridge answers false. The platform test works on shared state in a
 * fixed order: the default first, then the registered Windows one, then the refused and accepted
 * replacements.
 */
#include "features/files_on_demand/application/files_on_demand_service.h"
#include "features/files_on_demand/data/noop_vfs_bridge.h"
#include "features/files_on_demand/platform/method_channel_virtual_files.h"
#include "features/files_on_demand/platform/virtual_files_windows.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;

namespace {

class ForeignPlatform : public VirtualFilesPlatform {
public:
    ForeignPlatform()
        : VirtualFilesPlatform(&m_ownToken)
    {
    }

private:
    // Its address differs from the interface's own token, which is why setInstance() refuses this
    // class. Being static, it already exists when the base constructor receives the pointer.
    static inline const char m_ownToken = 0;
};

// Passes on the token of VirtualFilesWindows through the inherited construction, so it is
// accepted.
class SubclassedWindows : public VirtualFilesWindows { };

} // namespace

class FilesOnDemandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void platformInstanceIsReplacedOnlyWithTheInterfaceToken()
    {
        // Holds only while nothing in the process has replaced the default instance.
        QVERIFY(dynamic_cast<MethodChannelVirtualFiles*>(&VirtualFilesPlatform::instance()));
        VirtualFilesWindows::registerWith();
        VirtualFilesPlatform* windows = &VirtualFilesPlatform::instance();
        QVERIFY(dynamic_cast<VirtualFilesWindows*>(windows));

        QVERIFY(!VirtualFilesPlatform::setInstance(std::make_unique<ForeignPlatform>()));
        QVERIFY(!VirtualFilesPlatform::setInstance(nullptr));
        // Both refusals, the foreign token and the null pointer, must leave the current instance
        // in place.
        QCOMPARE(&VirtualFilesPlatform::instance(), windows);
        QVERIFY(VirtualFilesPlatform::setInstance(std::make_unique<SubclassedWindows>()));
    }

    void startForRootAnswersFalseForAnyPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("sync folder") << "C:\\Users\\ana\\Korvane";
        QTest::newRow("empty") << "";
    }

    void startForRootAnswersFalseForAnyPath()
    {
        QFETCH(QString, path);
        NoopVfsBridge bridge;
        FilesOnDemandService service(bridge);
        QCOMPARE(test::runTask(service.startForRoot(path)), false);
        test::runTask(service.stop());
    }
};

KORVANE_TEST(FilesOnDemandTest)
#include "files_on_demand_test.moc"
