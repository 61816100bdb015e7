#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/registry_stand_in.h"
#include "platform_adapter/registry_stand_in_runner.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace korvane;
using korvane::test::runTask;
using korvane::test::waitUntil;

namespace {

struct RegStep {
    QStringList arguments;
    int exitCode;
    QString outputLine = {}; // a line the standard output must hold, when given
};

} // namespace

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

class RegistryStandInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What every sign-in writes again (the same verbs, the same folder) leaves the file as
    // it is: rewriting and flushing it for each entry held the window back at every start.
    // A change of any part of a value, or a new key, is written.
    // The runner writes the commands given in one go once, after the last: a sign-in's
    // registration is a hundred commands. What another process wrote meanwhile is read
    // before the next command, and nothing held is lost when the runner goes.
    void heldCommandsAreWrittenOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("config/registry.json");
        const QString key = "HKCU\\Software\\Korvane";
        {
            RegistryStandInRunner runner(std::make_shared<FakeProcessRunner>(), file);
            for (int i = 0; i < 50; ++i)
                QCOMPARE(runTask(runner.run("reg.exe", { "add", key, "/v", QString::number(i), "/d", "x", "/f" })).exitCode, 0);
            QVERIFY(!QFile::exists(file));
            QCOMPARE(runTask(runner.run("reg.exe", { "query", key, "/v", "49" })).exitCode, 0);
            QVERIFY(waitUntil([&] { return QFile::exists(file); }));
            const ino_t written = inodeOf(file);

            // Another process changes the file: the runner reads it again.
            QCOMPARE(RegistryStandIn(file).run({ "delete", key, "/v", "0", "/f" }).exitCode, 0);
            QCOMPARE(runTask(runner.run("reg.exe", { "query", key, "/v", "0" })).exitCode, 1);
            QCOMPARE(runTask(runner.run("reg.exe", { "add", key, "/v", "last", "/d", "y", "/f" })).exitCode, 0);
            QVERIFY(inodeOf(file) != written);
        }
        // Gone before its write was due: written as it went.
        QCOMPARE(RegistryStandIn(file).run({ "query", key, "/v", "last" }).exitCode, 0);
    }

    void writingWhatIsThereLeavesTheFileAlone_data()
    {
        QTest::addColumn<QStringList>("again");
        QTest::addColumn<bool>("rewritten");
        const QString key = "HKCU\\Software\\Korvane";
        QTest::newRow("same value") << QStringList { "add", key, "/v", "Path", "/t", "REG_SZ", "/d", "C:\\a", "/f" } << false;
        QTest::newRow("same key") << QStringList { "add", key, "/f" } << false;
        QTest::newRow("other data") << QStringList { "add", key, "/v", "Path", "/t", "REG_SZ", "/d", "C:\\b", "/f" } << true;
        QTest::newRow("other type") << QStringList { "add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "C:\\a", "/f" } << true;
        QTest::newRow("new value") << QStringList { "add", key, "/v", "Other", "/d", "x", "/f" } << true;
        QTest::newRow("new key") << QStringList { "add", key + "\\Sub", "/f" } << true;
    }
    void writingWhatIsThereLeavesTheFileAlone()
    {
        QFETCH(QStringList, again);
        QFETCH(bool, rewritten);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("config/registry.json");
        const RegistryStandIn reg(file);
        QCOMPARE(reg.run({ "add", "HKCU\\Software\\Korvane", "/v", "Path", "/t", "REG_SZ", "/d", "C:\\a", "/f" }).exitCode, 0);
        const ino_t before = inodeOf(file);
        QVERIFY(before != 0);
        QCOMPARE(reg.run(again).exitCode, 0);
        QCOMPARE(inodeOf(file) != before, rewritten);
    }

    void commandsBehaveAsTheTool()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const RegistryStandIn reg(dir.filePath("config/registry.json"));
        const QString key = "HKCU\\Software\\Korvane";
        const QList<RegStep> steps {
            // Nothing there yet.
            { { "query", key, "/ve" }, 1 },
            { { "delete", key, "/f" }, 1 },
            // A new value needs no /f; overwriting one does, since nobody answers a prompt.
            { { "add", key, "/v", "ExePath", "/t", "REG_SZ", "/d", "C:\\a.exe" }, 0 },
            { { "add", key, "/v", "ExePath", "/t", "REG_SZ", "/d", "C:\\b.exe" }, 1 },
            { { "add", key, "/v", "exepath", "/t", "REG_SZ", "/d", "C:\\b.exe", "/f" }, 0 },
            { { "query", "hkey_current_user\\SOFTWARE\\korvane", "/v", "ExePath" }, 0,
                "    ExePath    REG_SZ    C:\\b.exe" },
            // A folder ending in a backslash stays one argument and "/f" after it still counts.
            { { "add", key, "/v", "SyncFolder", "/t", "REG_SZ", "/d", "C:\\Sync\\", "/f" }, 0 },
            { { "add", key, "/v", "SyncFolder", "/t", "REG_SZ", "/d", "C:\\Sync\\", "/f" }, 0 },
            { { "query", key, "/v", "SyncFolder" }, 0, "    SyncFolder    REG_SZ    C:\\Sync\\" },
            // Data is kept as given, never expanded.
            { { "add", key, "/v", "Target", "/t", "REG_EXPAND_SZ", "/d", "%USERPROFILE%\\%x", "/f" }, 0 },
            { { "query", key, "/v", "Target" }, 0, "    Target    REG_EXPAND_SZ    %USERPROFILE%\\%x" },
            // Default values.
            { { "query", key, "/ve" }, 1 },
            { { "add", key, "/ve", "/t", "REG_SZ", "/d", "Korvane", "/f" }, 0 },
            { { "query", key, "/ve" }, 0, "    (Default)    REG_SZ    Korvane" },
            // Numbers: "0x" is hexadecimal, anything that is not a 32-bit number is refused.
            { { "add", key, "/v", "Sort", "/t", "REG_DWORD", "/d", "66", "/f" }, 0 },
            { { "query", key, "/v", "Sort" }, 0, "    Sort    REG_DWORD    0x42" },
            { { "add", key, "/v", "Flags", "/t", "REG_DWORD", "/d", "0xf080004d", "/f" }, 0 },
            { { "query", key, "/v", "Flags" }, 0, "    Flags    REG_DWORD    0xf080004d" },
            { { "add", key, "/v", "Big", "/t", "REG_DWORD", "/d", "0x1ffffffff", "/f" }, 1 },
            { { "add", key, "/v", "Text", "/t", "REG_DWORD", "/d", "abc", "/f" }, 1 },
            { { "add", key, "/v", "Odd", "/t", "REG_BINARY", "/d", "00", "/f" }, 1 },
            // Deleting values.
            { { "delete", key, "/v", "Sort" }, 1 },
            { { "delete", key, "/v", "Sort", "/f" }, 0 },
            { { "delete", key, "/v", "Sort", "/f" }, 1 },
            { { "query", key, "/v", "Sort" }, 1 },
            // A deleted key takes its subkeys; the keys above a written one exist.
            { { "add", key + "\\A\\B", "/v", "X", "/d", "1", "/f" }, 0 },
            { { "query", key + "\\A" }, 0, "HKEY_CURRENT_USER\\Software\\Korvane\\A\\B" },
            { { "delete", key + "\\A", "/f" }, 0 },
            { { "query", key + "\\A\\B", "/v", "X" }, 1 },
            { { "query", key, "/v", "ExePath" }, 0 },
            // Only the current user's hive, only well-formed commands.
            { { "add", "HKLM\\Software\\Korvane", "/v", "X", "/d", "1", "/f" }, 1 },
            { { "add", "HKCU\\Software\\\\Korvane", "/v", "X", "/d", "1", "/f" }, 1 },
            { { "add", key, "/d", "no value name", "/f" }, 1 },
            { { "add", key, "/v", "X", "/ve", "/f" }, 1 },
            { { "add", key, "/v" }, 1 },
            { { "add", key, "/v", "X", "/x", "/f" }, 1 },
            { { "copy", key, key + "2" }, 1 },
            { { "delete", "HKCU", "/f" }, 1 },
            { { "delete", key, "/f" }, 0 },
            { { "query", key, "/v", "ExePath" }, 1 },
        };
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const RegStep& step = steps.at(i);
            const ProcessResult result = reg.run(step.arguments);
            const QString where = QStringLiteral("step %1: %2").arg(i).arg(step.arguments.join(' '));
            QVERIFY2(result.finished(), qPrintable(where));
            QVERIFY2(result.exitCode == step.exitCode,
                qPrintable(where + " exited with " + QString::number(result.exitCode)));
            if (result.exitCode != 0)
                QVERIFY2(result.standardError.startsWith("ERROR: "), qPrintable(where));
            if (!step.outputLine.isEmpty()) {
                const QStringList lines = QString::fromUtf8(result.standardOutput).split('\n');
                QVERIFY2(lines.contains(step.outputLine), qPrintable(where + " printed " + result.standardOutput));
            }
        }
    }

    void valuesSurviveAndADamagedFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("registry.json");
        QCOMPARE(RegistryStandIn(file).run({ "add", "HKCU\\K", "/v", "V", "/d", "kept", "/f" }).exitCode, 0);
        const ProcessResult later = RegistryStandIn(file).run({ "query", "HKCU\\K", "/v", "V" });
        QVERIFY(later.standardOutput.contains("    V    REG_SZ    kept\n"));

        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{ not json");
        damaged.close();
        QCOMPARE(RegistryStandIn(file).run({ "add", "HKCU\\K", "/v", "V", "/d", "new", "/f" }).exitCode, 1);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), QByteArray("{ not json"));
    }

    void onlyRegExeGoesToTheStandIn()
    {
        QTemporaryDir dir;
        auto others = std::make_shared<FakeProcessRunner>();
        others->setDefaultResult(ProcessResult::exited(7, "other"));
        RegistryStandInRunner runner(others, dir.filePath("registry.json"));

        const QStringList add { "add", "HKCU\\K", "/ve", "/d", "C:\\Sync\\", "/f" };
        QCOMPARE(test::runTask(runner.run("reg.exe", add)).exitCode, 0);
        QCOMPARE(
            test::runTask(runner.run("C:\\Windows\\System32\\REG.EXE", { "query", "HKCU\\K", "/ve" })).exitCode, 0);
        QCOMPARE(test::runTask(runner.run("explorer.exe", { "C:\\Sync\\", "/f" })).exitCode, 7);
        QCOMPARE(test::runTask(runner.run("regedit.exe", { "/s" })).exitCode, 7);
        QVERIFY(runner.startDetached("xdg-open", { "/home/a" }));
        QCOMPARE(others->calls(),
            (QList<ProcessCall> { { "explorer.exe", { "C:\\Sync\\", "/f" }, false }, { "regedit.exe", { "/s" }, false },
                { "xdg-open", { "/home/a" }, true } }));
    }
};

KORVANE_TEST(RegistryStandInTest)

#include "registry_stand_in_test.moc"
