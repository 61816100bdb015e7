#include "app/config/app_config.h"
#include "app/startup/startup_context.h"
#include "desktop/instance_lock.h"
#include "desktop/single_instance.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/xdg_platform_paths.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace korvane::test {

namespace {

const QByteArray kAlreadyOpen = QStringLiteral("Korvane est déjà ouvert pour cet utilisateur.").toUtf8();

// The single-instance port held by a program that never greets, as a process of another
// user or any other program may hold it: no launch can forward its command line there.
class SilentPortHolder {
public:
    // The port follows the user name; the next name serves when another test's
    // connection holds one for a moment.
    bool start()
    {
        for (int attempt = 0; attempt < 20 && !m_server.isListening(); ++attempt) {
            m_user = QStringLiteral("korvane-engine-%1-%2").arg(QCoreApplication::applicationPid()).arg(attempt);
            m_server.listen(QHostAddress::LocalHost, SingleInstance::portForUser(m_user));
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        return m_server.isListening();
    }
    const QString& user() const { return m_user; }
    void stop() { m_server.close(); }

private:
    QTcpServer m_server;
    QString m_user;
};

// Fresh per-user folders for the real executable.
struct AppHome {
    QTemporaryDir temp;
    FakeEnvironment layout;

    AppHome()
    {
        layout.set("HOME", temp.filePath("home"));
        layout.set("XDG_CONFIG_HOME", temp.filePath("config"));
        layout.set("XDG_DATA_HOME", temp.filePath("data"));
        layout.set("XDG_STATE_HOME", temp.filePath("state"));
        layout.set("XDG_CACHE_HOME", temp.filePath("cache"));
    }
    QString dataFolder() const { return XdgPlatformPaths(layout).applicationSupportDir(); }

    void prepare(QProcess& app, const QString& user) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
            environment.insert(name, *layout.variable(QString::fromLatin1(name)));
        environment.insert("LOCALAPPDATA", temp.filePath("local"));
        environment.remove("USERPROFILE");
        environment.insert("USER", user);
        environment.insert("USERNAME", user);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KORVANE_REPORT_FIRST_PAINT", "1");
        app.setProcessEnvironment(environment);
        app.setProgram(QStringLiteral(KORVANE_APP_EXECUTABLE));
    }
};

// Runs the executable to its end while this process's event loop serves the port.
bool runAppToEnd(QProcess& app)
{
    app.start();
    return app.waitForStarted() && waitUntil([&] { return app.state() == QProcess::NotRunning; }, 120'000);
}

bool isLockFree(const QString& folder)
{
    return std::holds_alternative<std::unique_ptr<InstanceLock>>(InstanceLock::acquire(folder));
}

} // namespace

class SingleEngineStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A launch that cannot forward its command line while another process holds the data
    // folder says so and ends before it builds anything: no database, no preferences, no
    // sync folder. With the port free it binds it, and still gives way to the holder of
    // the folder, which runs without a listener.
    void aLaunchIsRefusedWhileTheDataFolderIsLocked_data()
    {
        QTest::addColumn<bool>("portHeld");
        QTest::newRow("port held by a silent program") << true;
        QTest::newRow("port free") << false;
    }
    void aLaunchIsRefusedWhileTheDataFolderIsLocked()
    {
        QFETCH(bool, portHeld);
        AppHome home;
        QVERIFY(home.temp.isValid());
        SilentPortHolder port;
        QVERIFY(port.start());
        const QString user = port.user();
        if (!portHeld)
            port.stop();
        InstanceLock::Outcome held = InstanceLock::acquire(home.dataFolder());
        QVERIFY(std::holds_alternative<std::unique_ptr<InstanceLock>>(held));

        QProcess app;
        home.prepare(app, user);
        QVERIFY(runAppToEnd(app));

        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), kRefusedStartExitCode);
        QVERIFY2(app.readAllStandardError().contains(kAlreadyOpen), "the refusal was not told");
        QCOMPARE(QDir(home.dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { InstanceLock::fileName });
        QVERIFY(!QFileInfo::exists(home.temp.filePath("config")));
        QVERIFY(!QFileInfo::exists(home.temp.filePath("home/Korvane")));
    }

    // Two launches while the port is held by a program that never answers: the first
    // runs without a listener, the second ends with the refusal, and once the first is
    // killed outright the folder is free for the next one.
    void theSecondEngineIsRefusedAndACrashFreesTheFolder()
    {
        if (!AppConfig::compiledValues().apiBaseUrl.isEmpty())
            QSKIP("this build names a real service, which a running instance would reach");
        AppHome home;
        QVERIFY(home.temp.isValid());
        SilentPortHolder port;
        QVERIFY(port.start());

        QProcess first;
        home.prepare(first, port.user());
        first.start();
        QVERIFY(first.waitForStarted());
        QByteArray firstOutput;
        QVERIFY2(waitUntil(
                     [&] {
                         firstOutput += first.readAllStandardOutput();
                         return firstOutput.contains("first-paint") || first.state() == QProcess::NotRunning;
                     },
                     120'000),
            "the first instance did not paint");
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
        QVERIFY(!isLockFree(home.dataFolder()));

        QProcess second;
        home.prepare(second, port.user());
        QVERIFY(runAppToEnd(second));
        QCOMPARE(second.exitCode(), kRefusedStartExitCode);
        QVERIFY(second.readAllStandardError().contains(kAlreadyOpen));
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(isLockFree(home.dataFolder()));
    }

    // The end of a closed connection stays bound to its port for a while, and the ports
    // lie where the system picks those ends: an instance that found its port bound so
    // takes it as soon as it is free, and a later launch then reaches it (here, to quit
    // it) instead of being refused.
    void theInstanceTakesItsPortOnceItIsFree()
    {
        if (!AppConfig::compiledValues().apiBaseUrl.isEmpty())
            QSKIP("this build names a real service, which a running instance would reach");
        AppHome home;
        QVERIFY(home.temp.isValid());
        // Bound as a connection's end is, without sharing its address, and not listening.
        QTcpSocket boundEnd;
        QString user;
        for (int attempt = 0; attempt < 20 && boundEnd.state() != QAbstractSocket::BoundState; ++attempt) {
            user = QStringLiteral("korvane-freed-%1-%2").arg(QCoreApplication::applicationPid()).arg(attempt);
            boundEnd.bind(QHostAddress::LocalHost, SingleInstance::portForUser(user), QAbstractSocket::DontShareAddress);
        }
        QCOMPARE(boundEnd.state(), QAbstractSocket::BoundState);

        QProcess first;
        home.prepare(first, user);
        first.start();
        QVERIFY(first.waitForStarted());
        QByteArray firstOutput;
        QVERIFY(waitUntil(
            [&] {
                firstOutput += first.readAllStandardOutput();
                return firstOutput.contains("first-paint") || first.state() == QProcess::NotRunning;
            },
            120'000));
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());

        boundEnd.close();
        const bool quit = waitUntil(
            [&] {
                if (first.state() == QProcess::NotRunning)
                    return true;
                QProcess second;
                home.prepare(second, user);
                second.setArguments({ QStringLiteral("--quit") });
                return runAppToEnd(second) && second.exitCode() == 0
                    && waitUntil([&] { return first.state() == QProcess::NotRunning; }, 10'000);
            },
            60'000);
        QVERIFY2(quit, first.readAllStandardError().constData());
        QCOMPARE(first.exitCode(), 0);
    }
};

KORVANE_TEST(SingleEngineStartupTest)

} // namespace korvane::test

#include "single_engine_startup_test.moc"
