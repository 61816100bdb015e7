/*
 * Shows the personal drive page in a real window and checks when it loads, where it navigates and
 * which toasts remain. The page gets the fixture's cubit and a navigation callback; the tests
 * record the locations passed to that callback. Showing the window sets off the load, and
 * waitUntil then waits for the outcome. One test deletes the page from inside the callback, the
 * other holds back the answer to look at the page in the middle of its load.
 */
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "drives_fixture.h"
#include "features/drives/presentation/personal_drive_page.h"
#include "l10n/app_l10n.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kMyDrivePath = QStringLiteral("/api/v1/me/drive");

// Asks the window and not the page, so it still works once the page has been deleted.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(window)->active())
        texts.append(toast->spec().message);
    return texts;
}

} // namespace

class PersonalDrivePageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // The page loads the personal drive once it has been drawn and always returns to
    // "/", after a snackbar when the load failed; the router replacing the page
    // (deleted here as soon as it navigates) leaves the snackbar on the window.
    void returnsHomeOnceLoaded_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("alreadyActive");
        QTest::addColumn<QStringList>("toasts");
        const FakeResponse personal = FakeResponse::data(driveJson("p1", "PERSONAL"));
        QTest::newRow("loaded") << personal << false << QStringList {};
        // Having the drive already makes no difference: the page still sends its request and goes
        // home.
        QTest::newRow("personal drive already active") << personal << true << QStringList {};
        QTest::newRow("load fails") << FakeResponse::error(404, "absent") << false
                                    << QStringList { "Drive personnel indisponible : Élément introuvable." };
    }
    void returnsHomeOnceLoaded()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, alreadyActive);
        QFETCH(QStringList, toasts);
        // Lets the cubit load the drive beforehand. The row's own answer is registered on the same
        // path afterwards and takes over for the page's request.
        f->service.on("GET", kMyDrivePath, FakeResponse::data(driveJson("p1", "PERSONAL")));
        if (alreadyActive) {
            runTask(f->cubit->loadPersonalDrive());
            QVERIFY(f->cubit->is<ActiveDriveLoaded>());
        }
        f->service.on("GET", kMyDrivePath, answer);
        // Drops the request made by the early load, so the counts below cover the page alone.
        f->service.clearLog();

        QWidget window;
        // The expected toast text is French, so the language is fixed here.
        AppL10n::provide(&window, QStringLiteral("fr"));
        window.resize(800, 600);
        QStringList locations;
        // A QPointer turns null when its object is deleted. It is declared before the page is
        // built because the callback captures it by reference.
        QPointer<PersonalDrivePage> page;
        page = new PersonalDrivePage(
            *f->cubit,
            [&](const QString& location) {
                locations.append(location);
                // Runs while the page is still inside its call to the callback, so the page must
                // not use its own members after navigating.
                delete page.data();
            },
            &window);
        page->resize(window.size());
        // Construction and resizing alone must not start the load.
        QVERIFY(!page->hasStarted());
        QCOMPARE(f->service.requests().size(), 0);

        window.show();
        QVERIFY(waitUntil([&] { return !locations.isEmpty(); }));
        QCOMPARE(locations, QStringList { "/" });
        QVERIFY(page.isNull());
        // Exactly one request, also in the row where the drive was already active.
        QCOMPARE(f->service.requestsTo("GET", kMyDrivePath).size(), 1);
        QCOMPARE(toastTexts(&window), toasts);
    }

    // Changes that the page's own load did not cause (here a failed selection before
    // the page was drawn) send nobody anywhere and show nothing.
    void earlierStatesDoNotNavigate()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/gone"), FakeResponse::error(404, "absent"));
        // The answer is held back until releaseHeld(), which leaves time to check the page between
        // the start and the end of its load.
        f->service.on("GET", kMyDrivePath, FakeResponse::data(driveJson("p1", "PERSONAL")).holdAfter(0));
        QWidget window;
        window.resize(800, 600);
        QStringList locations;
        auto* page = new PersonalDrivePage(
            *f->cubit, [&](const QString& location) { locations.append(location); }, &window);
        // Puts the shared cubit into its error state before the page is drawn; the page must not
        // take this for the result of its own load.
        runTask(f->cubit->select(QStringLiteral("gone")));
        QVERIFY(f->cubit->is<ActiveDriveError>());
        window.show();
        // One held request shows that the page's load is under way, so the checks that follow do
        // not pass merely because nothing has happened yet.
        QVERIFY(waitUntil([&] { return f->service.heldCount() == 1; }));
        QVERIFY(page->hasStarted());
        QCOMPARE(locations.size(), 0);
        QCOMPARE(toastTexts(&window).size(), 0);
        f->service.releaseHeld();
        QVERIFY(waitUntil([&] { return !locations.isEmpty(); }));
        QCOMPARE(locations, QStringList { "/" });
        // The earlier failure must not surface as a toast now that the page's own load has
        // succeeded.
        QCOMPARE(toastTexts(&window).size(), 0);
    }
};

KORVANE_TEST(PersonalDrivePageTest)
#include "personal_drive_page_test.moc"
