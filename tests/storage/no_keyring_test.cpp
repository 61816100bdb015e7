#include "platform_adapter/secure_store_error.h"
#include "platform_adapter/secure_store_keychain.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

namespace {

const QString secretValue = QStringLiteral("rt-must-never-reach-a-file");
const char* const childFlag = "KORVANE_NO_KEYRING_CHILD";

} // namespace

// A machine without any credential store must not get the secret in a plain file (the
// library behind the store can fall back to one). The check runs in a child process of
// this executable, whose message bus leads nowhere and whose home and configuration
// folders are a temporary folder that is searched for the secret afterwards.
class NoKeyringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingIsWrittenInPlainText()
    {
        if (qEnvironmentVariableIsSet(childFlag)) {
            writeWithoutAKeyring();
            return;
        }
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        environment.insert(QStringLiteral("KORVANE_TEST_ONLY"), QStringLiteral("NoKeyringTest"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + home.filePath("no-bus"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath("cache"));
        // A desktop whose wallet is the one store the library tries, and it is not running:
        // the case where the library would fall back to a plain file.
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("4"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("nothingIsWrittenInPlainText") });
        QVERIFY(child.waitForFinished(60'000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());

        QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secretValue.toUtf8()), qPrintable(file.fileName()));
        }
    }

private:
    void writeWithoutAKeyring()
    {
        KeychainSecureStore store(QStringLiteral("korvane-no-keyring-test"));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                                 test::runTask(store.write(QStringLiteral("korvane.auth.refresh_token"), secretValue)));
        QCOMPARE(test::runTask(store.read(QStringLiteral("korvane.auth.refresh_token"))), std::nullopt);
    }
};

KORVANE_TEST(NoKeyringTest)

#include "no_keyring_test.moc"
