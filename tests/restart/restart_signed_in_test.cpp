// The application as a user runs it every day: signed in once, its mirror settled, then
// quit (or killed) and started again on the same profile. Each start is a process of its
// own (korvane_app_over_loopback: the application's own start-up over the loopback
// service below), with the profile's folders, database and credential store kept between
// the two.
#include "restart/loopback_drive.h"
#include "support/one_core.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sqlite3.h>

namespace korvane::test {

namespace {

// What a start may take on a loaded machine: a guard against a hang, not a timing goal.
constexpr int kStartBoundMs = 60'000;
const QByteArray kFilesPage = "korvane::FilesBrowserPage";
const QByteArray kSignInPage = "korvane::LoginPage";
const QByteArray kPauseBanner = "korvane::MirrorPauseBanner";
const QByteArray kFilesList = "korvane::FilesListView";
const QByteArray kFailureView = "korvane::AppErrorStateView";

// The per-user folders of one person, kept across the application's starts.
struct Profile {
    QTemporaryDir temp;
    QString user = QStringLiteral("korvane-restart-%1").arg(QCoreApplication::applicationPid());

    QString syncFolder() const { return QDir(temp.filePath("home")).filePath(QStringLiteral("Korvane")); }
    QString appData() const { return QDir(temp.filePath("data")).filePath(QStringLiteral("korvane")); }
    QString mappingFile() const { return QDir(appData()).filePath(QStringLiteral("sync_mappings_d-me.json")); }

    QProcessEnvironment environment(const QUrl& service) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", temp.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", temp.filePath("config"));
        environment.insert("XDG_DATA_HOME", temp.filePath("data"));
        environment.insert("XDG_STATE_HOME", temp.filePath("state"));
        environment.insert("XDG_CACHE_HOME", temp.filePath("cache"));
        environment.remove("LOCALAPPDATA");
        environment.remove("USERPROFILE");
        // The single-instance port follows the user name.
        environment.insert("USER", user);
        environment.insert("USERNAME", user);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KORVANE_LOOPBACK_SERVICE", service.toString());
        environment.insert("KORVANE_LOOPBACK_WATCH",
            QString::fromLatin1(kFilesPage + ',' + kSignInPage + ',' + kPauseBanner + ',' + kFilesList + ',' + kFailureView));
        return environment;
    }
};

// One run of the application, its output read line by line as it comes.
class AppRun {
public:
    AppRun(const Profile& profile, const QUrl& service, bool typeSignIn)
    {
        QProcessEnvironment environment = profile.environment(service);
        if (typeSignIn) {
            environment.insert("KORVANE_LOOPBACK_EMAIL", "jeanne.martin@exemple.fr");
            environment.insert("KORVANE_LOOPBACK_PASSWORD", "motdepasse");
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(KORVANE_LOOPBACK_APP));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                m_lines.insert(m_process.readLine().trimmed());
        });
        m_process.start();
    }
    ~AppRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10'000);
        }
    }

    bool started() { return m_process.waitForStarted(10'000); }
    bool said(const QByteArray& line) const { return m_lines.contains(line); }
    bool shown(const QByteArray& widgetClass) const { return said("shown " + widgetClass); }
    bool waitShown(const QByteArray& widgetClass, int timeoutMs = kStartBoundMs)
    {
        return waitUntil([&] { return shown(widgetClass) || !running(); }, timeoutMs) && shown(widgetClass);
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Quit as the session's end asks it; true once it ended with code 0.
    bool terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return waitUntil([&] { return !running(); }, 30'000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    // What a failure shows: whether it runs, what it said, what it logged.
    QByteArray errors()
    {
        QByteArray said;
        for (const QByteArray& line : m_lines)
            said += line + "; ";
        const QByteArray state = running() ? QByteArray("running")
                                           : "ended with " + QByteArray::number(m_process.exitCode());
        return state + ", said: " + said + "\n" + m_process.readAllStandardError();
    }

private:
    QProcess m_process;
    QSet<QByteArray> m_lines;
};

// The content updates the profile's outbox still holds to send; -1 when it cannot be read.
int contentUpdatesWaiting(const Profile& profile)
{
    const QByteArray path = QFile::encodeName(QDir(profile.appData()).filePath(QStringLiteral("korvane_files.sqlite")));
    sqlite3* db = nullptr;
    int waiting = -1;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                "SELECT COUNT(*) FROM sync_journal WHERE op_type = 'update_content' "
                "AND state IN ('pending', 'inflight', 'failed')",
                -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            waiting = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return waiting;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Signs in on a fresh profile through the sign-in page and waits for the mirror's first
// pull to end: its files on disk and the mapping that ties them to the drive written. The
// last file on disk alone is not the end of the pull: quit then, the mirror has not yet
// taken the folder for its own, and a restart rightly starts it afresh.
bool signInAndSettle(AppRun& first, const Profile& profile)
{
    if (!first.started() || !first.waitShown(kFilesPage))
        return false;
    const QString last = QDir(profile.syncFolder()).filePath(QStringLiteral("Documents/note-23.txt"));
    const QString mapping = profile.mappingFile();
    return waitUntil(
        [&] {
            QFile file(mapping);
            return QFile::exists(last) && file.open(QIODevice::ReadOnly) && file.readAll().contains("note-23.txt");
        },
        kStartBoundMs);
}

// A used profile: signed in on a fresh one, the mirror settled, quit as a session's end
// quits it. Empty when all went so, else what went wrong.
QByteArray useProfile(const Profile& profile, const QUrl& service)
{
    AppRun first(profile, service, true);
    if (!signInAndSettle(first, profile))
        return "the first run: " + first.errors();
    if (!first.terminate())
        return "the first run did not quit: " + first.errors();
    return {};
}

} // namespace

class RestartSignedInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The tokens live in the user's credential store: without one (a run outside
        // scripts/with-session) nothing outlives the first process.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run through scripts/with-session");
    }

    // Quit as a session's end quits it, the application comes back signed in: the files,
    // not the splash or the sign-in page, and the service hears from it.
    void comesBackSignedInAfterAQuit()
    {
        LoopbackDrive drive;
        QVERIFY(drive.start());
        Profile profile;
        const QByteArray used = useProfile(profile, drive.service.baseUrl());
        QVERIFY2(used.isEmpty(), used.constData());
        const qsizetype before = drive.service.requests().size();
        AppRun again(profile, drive.service.baseUrl(), false);
        QVERIFY(again.started());
        QVERIFY2(again.waitShown(kFilesPage), again.errors().constData());
        QVERIFY(!again.shown(kSignInPage));
        QVERIFY(waitUntil([&] { return drive.service.requests().size() > before; }, kStartBoundMs));
        QVERIFY(again.terminate());
        // The mirror took nothing of the drive for gone meanwhile.
        for (int i = 0; i < 24; ++i)
            QVERIFY(QFile::exists(QDir(profile.syncFolder()).filePath(QStringLiteral("Documents/note-%1.txt").arg(i))));
    }

    // Killed while files go up, on a machine with one core to share, the application
    // starts again and sends what was left, each file once: stored once, and never sent
    // again as an edit of the item it made.
    void comesBackAfterAKillDuringUploadsAndSendsEachFileOnce()
    {
        const OneCore oneCore;
        LoopbackDrive drive;
        QVERIFY(drive.start());
        Profile profile;
        const int count = 150;
        {
            AppRun first(profile, drive.service.baseUrl(), true);
            QVERIFY2(signInAndSettle(first, profile), first.errors().constData());
            for (int i = 0; i < count; ++i) {
                QVERIFY(writeFile(QDir(profile.syncFolder()).filePath(QStringLiteral("envoi-%1.txt").arg(i)),
                    QByteArray("fichier ") + QByteArray::number(i)));
            }
            QVERIFY(waitUntil([&] { return drive.uploads.files().size() >= 3; }, kStartBoundMs));
            first.killHard();
        }
        QVERIFY2(drive.uploads.files().size() < count, "every upload ended before the kill");
        AppRun again(profile, drive.service.baseUrl(), false);
        QVERIFY(again.started());
        QVERIFY2(again.waitShown(kFilesPage), again.errors().constData());
        QVERIFY(!again.shown(kSignInPage));
        QVERIFY(waitUntil([&] { return drive.uploads.files().size() >= count; }, 180'000));
        // Every upload's end handled: each file tied to its item.
        QVERIFY(waitUntil(
            [&] {
                QFile file(profile.mappingFile());
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray mapping = file.readAll();
                for (int i = 0; i < count; ++i) {
                    if (!mapping.contains(QByteArray("envoi-") + QByteArray::number(i) + ".txt"))
                        return false;
                }
                return true;
            },
            60'000));
        QVERIFY(again.terminate());
        const QHash<QString, int> stored = drive.storedNames();
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("envoi-%1.txt").arg(i);
            QVERIFY2(stored.value(name) == 1, qPrintable(name + QStringLiteral(" stored %1 times").arg(stored.value(name))));
        }
        // Sent again as an edit of the item it made, or waiting in the outbox to be.
        QStringList sentAgain;
        for (const RecordedRequest& request :
            drive.service.requestsTo("PUT", QStringLiteral("/api/v1/drives/d-me/items/:id/content")))
            sentAgain.append(request.params.value(QStringLiteral("id")));
        QCOMPARE(sentAgain, QStringList());
        QCOMPARE(contentUpdatesWaiting(profile), 0);
    }

    // With the service out of reach, the application opens from what it keeps: signed in,
    // the files on screen.
    void opensFromTheCacheWhileTheServiceIsDown()
    {
        LoopbackDrive drive;
        QVERIFY(drive.start());
        Profile profile;
        const QByteArray used = useProfile(profile, drive.service.baseUrl());
        QVERIFY2(used.isEmpty(), used.constData());
        drive.service.stopListening();
        AppRun again(profile, drive.service.baseUrl(), false);
        QVERIFY(again.started());
        QVERIFY2(again.waitShown(kFilesPage), again.errors().constData());
        QVERIFY(again.waitShown(kFilesList));
        QVERIFY(!again.shown(kSignInPage));
        QVERIFY(!again.shown(kFailureView));
        QVERIFY(again.terminate());
    }

    // What waits for the user's answer across a restart: deletions held back, or the sync
    // folder gone. The window opens with the banner that asks.
    void opensWithTheBannerOfWhatWaits_data()
    {
        QTest::addColumn<bool>("folderRemoved");
        QTest::newRow("deletions held back") << false;
        QTest::newRow("sync folder missing") << true;
    }
    void opensWithTheBannerOfWhatWaits()
    {
        QFETCH(bool, folderRemoved);
        LoopbackDrive drive;
        QVERIFY(drive.start());
        Profile profile;
        {
            AppRun first(profile, drive.service.baseUrl(), true);
            QVERIFY2(signInAndSettle(first, profile), first.errors().constData());
            if (!folderRemoved) {
                // More local deletions at once than the mirror sends without asking.
                for (int i = 0; i < 22; ++i)
                    QVERIFY(QFile::remove(QDir(profile.syncFolder()).filePath(QStringLiteral("Documents/note-%1.txt").arg(i))));
                QVERIFY(first.waitShown(kPauseBanner));
            }
            QVERIFY(first.terminate());
        }
        if (folderRemoved)
            QVERIFY(QDir(profile.syncFolder()).removeRecursively());
        AppRun again(profile, drive.service.baseUrl(), false);
        QVERIFY(again.started());
        QVERIFY2(again.waitShown(kFilesPage), again.errors().constData());
        QVERIFY2(again.waitShown(kPauseBanner), again.errors().constData());
        QVERIFY(!again.shown(kSignInPage));
        // Nothing was deleted on the service meanwhile.
        QVERIFY(drive.tree.contains(QStringLiteral("a0")));
        QVERIFY(again.terminate());
    }
};

KORVANE_TEST(RestartSignedInTest)

} // namespace korvane::test

#include "restart_signed_in_test.moc"
