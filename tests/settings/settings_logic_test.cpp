/*
 * Checks the settings rules without showing a widget: stored language and notification choices,
 * help search, the bug report's text and mail link, and the order of the steps when a device is
 * unlinked or purged. Preference tests write INI files into one temporary directory shared by the
 * test object, under a file name per test, or use a store in memory when a write has to fail.
 * Maintenance tests give DeviceMaintenance a set of recording steps, run its coroutine to the end
 * with runTask, and compare the list of names the steps left behind.
 */
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/settings/domain/bug_report.h"
#include "features/settings/domain/help_catalog.h"
#include "features/settings/domain/support_mail.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/ini_preferences.h"
#include "services/cleanup/discard_confirmation.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace korvane::test {

namespace {

// Fills the confirmation parameter. The recording steps below do not ask it, so a refusal is
// played by a cleanup result with declined set, not by another answer here.
class AgreeingConfirmation final : public DiscardConfirmation {
public:
    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork) override { co_return true; }
};

// The name is taken by value so that the coroutine holds its own copy; the list is reached through
// a pointer and must outlive the task.
QCoro::Task<> recordStep(QStringList* steps, QString name)
{
    steps->append(name);
    co_return;
}

// The name is added before the throw, so a failed purge still shows in the list. The exception
// stays in the task and comes out where the task is awaited.
QCoro::Task<LocalDataPurgeOutcome> purgeRecording(QStringList* steps, bool fail)
{
    steps->append(QStringLiteral("purge"));
    if (fail)
        throw std::runtime_error("database is locked");
    co_return LocalDataPurgeOutcome { .deletedRows = 12 };
}

QCoro::Task<UninstallCleanupResult> cleanupRecording(QStringList* steps, UninstallCleanupResult result)
{
    steps->append(QStringLiteral("cleanup"));
    co_return result;
}

// Every step appends its name, so a test reads the order in which they ran.
DeviceMaintenanceSteps recordingSteps(QStringList* steps, UninstallCleanupResult cleanup, bool purgeFails = false)
{
    // The lambdas hold copies of the cleanup result and of the flag, so a test must finish
    // changing its result before it calls this. resumeSync is a plain function where the other
    // steps return tasks.
    return DeviceMaintenanceSteps {
        .stopSync = [steps] { return recordStep(steps, QStringLiteral("stop sync")); },
        .resumeSync = [steps] { steps->append(QStringLiteral("resume sync")); },
        .purge = [steps, purgeFails](DiscardConfirmation&) { return purgeRecording(steps, purgeFails); },
        .cleanup = [steps, cleanup](DiscardConfirmation&) { return cleanupRecording(steps, cleanup); },
        .signOut = [steps] { return recordStep(steps, QStringLiteral("sign out")); },
    };
}

// A cleanup in which everything worked. Tests start from it and change the one field they are
// about.
UninstallCleanupResult cleanCleanup()
{
    UninstallCleanupResult result;
    result.syncFoldersKnown = true;
    result.deleted = { QStringLiteral("/home/u/Korvane") };
    result.databasePurged = true;
    result.storedPathsForgotten = true;
    return result;
}

// Keeps the order of the articles, so a comparison checks the order of the results as well as
// their content.
QStringList ids(const QList<HelpArticle>& articles)
{
    QStringList list;
    for (const HelpArticle& article : articles)
        list << article.id;
    return list;
}

// Fixed facts, so that a whole report can be compared as text. The 42 milliseconds show the
// padding: they are printed as .042.
BugReportDiagnostics sampleFacts()
{
    return BugReportDiagnostics { .version = QStringLiteral("1.4.2+57"),
        .system = QStringLiteral("debian 12"),
        .locale = QStringLiteral("fr_FR"),
        .localTime = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 42)) };
}

} // namespace

class SettingsLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The diagnostics name the system's locale, or the application's when it has none.
    void diagnosticsLocale()
    {
        QCOMPARE(BugReport::localeName(QStringLiteral("C"), QStringLiteral("fr_FR")), QStringLiteral("fr_FR"));
        QCOMPARE(BugReport::localeName(QStringLiteral("POSIX"), QStringLiteral("en_US")), QStringLiteral("en_US"));
        QCOMPARE(BugReport::localeName(QStringLiteral("de_CH"), QStringLiteral("fr_FR")), QStringLiteral("de_CH"));
    }

    // Runs before each test function and each data row, and stops a test whose directory could not
    // be created before it uses a path in it.
    void init() { QVERIFY(m_dir.isValid()); }

    void localeResolvesStoredCodes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("fr") << "fr" << "fr";
        // Codes are matched exactly. Neither the case nor a region is folded, so EN and en_GB fall
        // back to fr just as the unsupported de does.
        QTest::newRow("upper case EN") << "EN" << "fr";
        QTest::newRow("de") << "de" << "fr";
        QTest::newRow("empty") << "" << "fr";
        QTest::newRow("region") << "en_GB" << "fr";
    }
    void localeResolvesStoredCodes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        auto preferences = IniPreferences::open(m_dir.filePath(QStringLiteral("prefs.ini")));
        // The rows share this file, so each one overwrites what the row before it left.
        preferences->setString(LocaleCubit::key, stored);
        // The language is there as soon as the cubit is built, unlike the notification
        // preferences, which wait for load().
        LocaleCubit cubit(*preferences);
        QCOMPARE(cubit.state(), locale);
        // Whatever is chosen, only a supported code is stored.
        cubit.setLanguage(stored);
        // In the row EN the state is fr before the call as well as after it, and the stored text
        // has to end up as fr all the same.
        QCOMPARE(preferences->getString(LocaleCubit::key), std::optional<QString>(locale));
    }

    void freshInstallIsFrenchAndChoosingEnglishSwitchesAtOnce()
    {
        const QString file = m_dir.filePath(QStringLiteral("fresh.ini"));
        auto preferences = IniPreferences::open(file);
        LocaleCubit cubit(*preferences);
        QCOMPARE(cubit.state(), QStringLiteral("fr"));
        // Attached after construction, the spy counts the change made by setLanguage and nothing
        // the constructor did.
        QSignalSpy changed(&cubit, &LocaleCubit::stateChanged);
        cubit.setLanguage(QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(cubit.state(), QStringLiteral("en"));
        // The first store is released before the file is opened again, so the second one has to
        // find en on disk.
        preferences.reset();
        auto reopened = IniPreferences::open(file);
        QCOMPARE(LocaleCubit(*reopened).state(), QStringLiteral("en"));
    }

    void refusedWritesPublishNothing()
    {
        InMemoryPreferences preferences;
        LocaleCubit locale(preferences);
        NotificationsPreferencesCubit notifications(preferences);
        // Loading comes before the writes are made to fail, so both cubits start from a settled
        // state.
        notifications.load();
        preferences.setFailWrites(true);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, locale.setLanguage(QStringLiteral("en")));
        QVERIFY_THROWS_EXCEPTION(PreferencesError, notifications.setShares(false));
        // A setter that changed its state first and then wrote, without undoing it, would show en
        // here although the store had refused it.
        QCOMPARE(locale.state(), QStringLiteral("fr"));
        QCOMPARE(notifications.state(), NotificationsPreferencesState {});
    }

    void preferencesStartOnAndReadStoredFlags()
    {
        auto preferences = IniPreferences::open(m_dir.filePath(QStringLiteral("notif.ini")));
        preferences->setBool(NotificationsPreferencesCubit::quotasKey, false);
        // Text that is not a flag counts as no stored value: shares keeps its default in the
        // expected state.
        preferences->setString(NotificationsPreferencesCubit::sharesKey, QStringLiteral("garbage"));
        NotificationsPreferencesCubit cubit(*preferences);
        // Until load() runs the cubit shows the defaults, even though quotas is already stored as
        // off.
        QCOMPARE(cubit.state(), NotificationsPreferencesState {});
        cubit.load();
        NotificationsPreferencesState expected;
        expected.quotas = false;
        QCOMPARE(cubit.state(), expected);
        QCOMPARE(cubit.current(), expected);
    }

    void globalOffKeepsCategoriesAndQuickChangesBothSurvive()
    {
        auto preferences = IniPreferences::open(m_dir.filePath(QStringLiteral("global.ini")));
        NotificationsPreferencesCubit cubit(*preferences);
        cubit.load();
        // Three changes in a row, each built on the state the one before it left. A setter working
        // from the loaded state would bring shares back on when activity is written.
        cubit.setShares(false);
        cubit.setActivity(false);
        cubit.setGlobal(false);
        NotificationsPreferencesState expected;
        // The global switch does not clear the categories: they keep their own values under it, so
        // turning it on again can restore them.
        expected.globalEnabled = false;
        expected.shares = false;
        expected.activity = false;
        QCOMPARE(cubit.state(), expected);
        QCOMPARE(preferences->getBool(NotificationsPreferencesCubit::globalKey), std::optional<bool>(false));
        QCOMPARE(preferences->getBool(NotificationsPreferencesCubit::sharesKey), std::optional<bool>(false));
        // A category nobody changed is not written along with the others; its key stays absent and
        // its default goes on applying.
        QCOMPARE(preferences->getBool(NotificationsPreferencesCubit::quotasKey), std::nullopt);
        NotificationsPreferencesCubit reread(*preferences);
        reread.load();
        QCOMPARE(reread.state(), expected);
    }

    void helpSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // A blank query gives no article at all, not the whole catalog.
        QTest::newRow("spaces only") << "   " << QStringList {};
        // Case is ignored, and the results come in a fixed order that the list spells out.
        QTest::newRow("partage in capitals") << "PARTAGE"
                                             << QStringList { "welcome", "find-files", "public-link",
                                                    "share-permissions", "revoke-share", "push-v2", "switch-drive" };
        QTest::newRow("lien public") << "lien public" << QStringList { "public-link" };
        // Neither the capital nor the outer spaces prevent a match. The shorter query finds more
        // than "lien public" does.
        QTest::newRow("Lien") << " Lien " << QStringList { "public-link", "revoke-share" };
        // Accents do count: É and é are the same letter here, but e is another one, so the
        // unaccented word finds nothing.
        QTest::newRow("edition without accent") << "edition" << QStringList {};
        QTest::newRow("Édition") << "Édition" << QStringList { "share-permissions" };
    }
    void helpSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(ids(HelpCatalog::search(query)), found);
    }

    void helpCategoriesHoldThreeArticlesEach()
    {
        // Five categories of three articles: adding or moving an article means changing these
        // numbers too.
        QCOMPARE(HelpCatalog::categories().size(), 5);
        for (const HelpCategory& category : HelpCatalog::categories())
            QCOMPARE(HelpCatalog::articlesIn(category.id).size(), 3);
        QCOMPARE(HelpCatalog::categoryOf(QStringLiteral("e2ee"))->title, QStringLiteral("Sécurité"));
        // An unknown article id gives an empty optional, not some default category.
        QCOMPARE(HelpCatalog::categoryOf(QStringLiteral("missing")), std::nullopt);
    }

    void bugReportValidation_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("subjectError");
        QTest::addColumn<QString>("descriptionError");
        // An empty error text means that the field is accepted.
        QTest::newRow("both filled") << "Sync" << "Bloquée" << "" << "";
        // Line breaks and tabs are blank too, and both fields are judged separately, so both
        // errors can show together.
        QTest::newRow("spaces only") << "   " << "\n\t" << "Sujet obligatoire" << "Description obligatoire";
        QTest::newRow("no subject") << "" << "Bloquée" << "Sujet obligatoire" << "";
    }
    void bugReportValidation()
    {
        QFETCH(QString, subject);
        QFETCH(QString, description);
        QFETCH(QString, subjectError);
        QFETCH(QString, descriptionError);
        QCOMPARE(BugReport::subjectError(subject), subjectError);
        QCOMPARE(BugReport::descriptionError(description), descriptionError);
    }

    void bugReportComposition_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<QString>("report");
        const QString head = QStringLiteral("Sujet : Sync bloquée\n\nDescription :\nRien ne part.\n");
        // The block opens with a line break of its own; after the break that ends the previous
        // part, this makes one blank line.
        const QString block = QStringLiteral("\n--- Diagnostic (collecté automatiquement) ---\n"
                                             "Application : Korvane desktop\n"
                                             "Version : 1.4.2+57\n"
                                             "Système : debian 12\n"
                                             "Locale : fr_FR\n"
                                             "Horodatage : 2026-03-04T09:05:07.042\n");
        // Just the two ends of the steps are trimmed: " 1. Ouvrir \n2. Cliquer " loses its first
        // and last space, while the one before the inner break stays.
        QTest::newRow("all parts") << " 1. Ouvrir \n2. Cliquer " << true
                                   << head + "\nÉtapes pour reproduire :\n1. Ouvrir \n2. Cliquer\n" + block;
        // Blank steps drop their heading as well, so the diagnostics follow the description
        // directly.
        QTest::newRow("steps of spaces") << "   " << true << head + block;
        QTest::newRow("no diagnostics") << "" << false << head;
    }
    void bugReportComposition()
    {
        QFETCH(QString, steps);
        QFETCH(bool, diagnostics);
        QFETCH(QString, report);
        // The subject and description carry spaces and a break at their ends, none of which appear
        // in the expected head.
        const BugReportFields fields { .subject = QStringLiteral("  Sync bloquée "),
            .description = QStringLiteral("\nRien ne part.  "),
            .steps = steps,
            .attachDiagnostics = diagnostics };
        QCOMPARE(BugReport::compose(fields, sampleFacts()), report);
    }

    void diagnosticsNameNoUserAndSayWhenTheVersionIsUnknown()
    {
        BugReportDiagnostics facts = BugReport::currentDiagnostics(std::nullopt, QDateTime::currentDateTime());
        const QString text = BugReport::diagnostics(facts);
        QVERIFY(text.contains(QStringLiteral("Version : (indisponible)\n")));
        // The system is read from the machine running the test, which is expected to have a name
        // that does not start with windows.
        QVERIFY(!facts.system.startsWith(QStringLiteral("windows")));
        // One break for the heading and one for each of five facts. A composed report has a
        // seventh, for the blank line before the heading.
        QCOMPARE(text.count(QLatin1Char('\n')), 6);
        // The home path usually holds the account name, so it must not reach a report.
        QVERIFY(!text.contains(QDir::homePath()));
    }

    void mailtoEncodesEachComponent_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("encoded");
        // A space becomes %20 and not a plus sign, which mail programs would show as it is; é
        // becomes its two UTF-8 bytes, %C3%A9.
        QTest::newRow("spaces and line breaks") << "[Korvane desktop] Sync bloquée" << "a b\nc"
                                                << QByteArray("mailto:support@example.org?subject=%5BKorvane%20desktop%5D"
                                                              "%20Sync%20bloqu%C3%A9e&body=a%20b%0Ac");
        // Left bare, the & would end the subject and cc=x@y would add a recipient. As %26 and %3D
        // they remain part of the subject's text.
        QTest::newRow("separators stay in the subject") << "a&cc=x@y" << "1+1?#"
                                                        << QByteArray("mailto:support@example.org?subject=a%26cc%3Dx%40y"
                                                                      "&body=1%2B1%3F%23");
    }
    void mailtoEncodesEachComponent()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QByteArray, encoded);
        const QUrl url = supportMailto(QStringLiteral("support@example.org"), subject, body);
        // The encoded form is compared because QUrl's readable form decodes some of the escapes
        // this test is about.
        QCOMPARE(url.toEncoded(), encoded);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    }

    void unlinkStopsSyncBeforeTheCleanupAndSignsOutLast()
    {
        QStringList steps;
        UninstallCleanupResult result = cleanCleanup();
        // A skipped folder is no failure: the sign-out still happens, and the folder comes back in
        // keptFolders so the user can be told.
        result.skipped = { QStringLiteral("/home/u") };
        DeviceMaintenance maintenance(recordingSteps(&steps, result));
        AgreeingConfirmation confirmation;
        const DeviceUnlinkOutcome outcome = runTask(maintenance.unlinkDevice(confirmation));
        // Sync is not resumed after a success, and the session goes last, once nothing before it
        // can fail.
        QCOMPARE(steps, (QStringList { "stop sync", "cleanup", "sign out" }));
        QVERIFY(outcome.signedOut);
        QCOMPARE(outcome.keptFolders, QStringList { "/home/u" });
    }

    // A cleanup that failed a step keeps the session, starts again the sync it stopped
    // (a linked device left with nothing syncing would read idle), and says so.
    void failedCleanupSkipsTheSignOutAndResumesTheSync_data()
    {
        QTest::addColumn<bool>("folderFailed");
        QTest::addColumn<bool>("databasePurged");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder not deleted")
            << true << true
            << "Échec de la dissociation : dossier « /home/u/Korvane » non supprimé. Ce PC reste associé à votre compte "
               "et la synchronisation a repris.";
        // The message has to name the folder that is already gone, as the resumed sync does not
        // cover it.
        QTest::newRow("database not purged, folder deleted")
            << false << false
            << "Échec de la dissociation : données locales non effacées. Ce PC reste associé à votre compte et la "
               "synchronisation a repris, sauf pour le dossier local déjà supprimé (/home/u/Korvane).";
    }
    void failedCleanupSkipsTheSignOutAndResumesTheSync()
    {
        QFETCH(bool, folderFailed);
        QFETCH(bool, databasePurged);
        UninstallCleanupResult result = cleanCleanup();
        // The clean result lists this folder as deleted, so it has to leave that list before it
        // enters the failed one.
        if (folderFailed) {
            result.deleted.clear();
            result.failed = { QStringLiteral("/home/u/Korvane") };
        }
        result.databasePurged = databasePurged;
        QStringList steps;
        DeviceMaintenance maintenance(recordingSteps(&steps, result));
        AgreeingConfirmation confirmation;
        const DeviceUnlinkOutcome outcome = runTask(maintenance.unlinkDevice(confirmation));
        QCOMPARE(steps, (QStringList { "stop sync", "cleanup", "resume sync" }));
        QVERIFY(!outcome.signedOut);
        // QTEST compares with the message column of the current row.
        QTEST(DeviceMaintenance::failureMessage(outcome), "message");
    }

    void declinedCleanupKeepsTheSession()
    {
        // Starts from an empty result, since a refused cleanup has deleted nothing.
        UninstallCleanupResult result;
        result.declined = true;
        QStringList steps;
        DeviceMaintenance maintenance(recordingSteps(&steps, result));
        AgreeingConfirmation confirmation;
        const DeviceUnlinkOutcome outcome = runTask(maintenance.unlinkDevice(confirmation));
        QVERIFY(outcome.declined);
        // The refusal comes back from the cleanup step, when sync has already been stopped, so it
        // has to be started again here too.
        QCOMPARE(steps, (QStringList { "stop sync", "cleanup", "resume sync" }));
    }

    void purgeRunsWithSyncStopped_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("purged") << false;
        QTest::newRow("failed") << true;
    }
    void purgeRunsWithSyncStopped()
    {
        QFETCH(bool, fails);
        QStringList steps;
        DeviceMaintenance maintenance(recordingSteps(&steps, cleanCleanup(), fails));
        AgreeingConfirmation confirmation;
        // A failure must reach the caller, and yet the list below is the same for both rows: sync
        // resumes before the exception leaves purgeLocalData.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(maintenance.purgeLocalData(confirmation)));
        else
            QCOMPARE(runTask(maintenance.purgeLocalData(confirmation)).deletedRows, 12);
        QCOMPARE(steps, (QStringList { "stop sync", "purge", "resume sync" }));
    }

private:
    // Lives as long as the test object and removes its files with it. A test that needs an empty
    // store must use a file name of its own.
    QTemporaryDir m_dir;
};

KORVANE_TEST(SettingsLogicTest)

} // namespace korvane::test

#include "settings_logic_test.moc"
