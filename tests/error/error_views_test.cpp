/*
 * Checks how failures are told to the user, either in a snackbar over the window or in an error
 * view in place of the content. The snackbar tests pass a failure with a widget as context, then
 * read labels, sizes and log lines from the result. The error view tests check what its button
 * does, which depends on the kind of failure and on whether a retry was offered. Tests that
 * replace the application font or the message handler must put it back, since both belong to the
 * whole process.
 */
#include "auth_session/auth_cubit.h"
#include "design_system/feedback/error_state_view.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "error_views/error_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace korvane;

namespace {

class SignedInRepository : public AuthRepository {
public:
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return AuthUser{}; }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        AuthUser user;
        user.sub = QStringLiteral("u1");
        co_return user;
    }
    // These calls finish without suspending, so a step that awaits them can complete within the
    // call that started it.
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
};

} // namespace

class ErrorViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snackbarShowsTitleAndDetailAndReplacesThePreviousOne()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QWidget child(&window);

        // Given a child widget, the snackbar still belongs to the whole window: current() finds
        // it, and its width follows the window's.
        ErrorSnackbar* first = showErrorSnackbar(&child, NetworkFailure(QStringLiteral("Connection refused")));
        QCOMPARE(first->findChild<QLabel*>("snackbarTitle")->text(),
            QStringLiteral("Impossible de se connecter au serveur. Vérifiez votre connexion réseau."));
        // The technical message of a network failure is not shown as detail. isVisibleTo() asks
        // whether the label would show along with the snackbar, whatever the state of the window.
        QVERIFY(!first->findChild<QLabel*>("snackbarDetail")->isVisibleTo(first));
        QCOMPARE(first->findChild<QTimer*>("displayTimer")->interval(), 5000);
        // 480 is the upper limit: an 800-pixel window less 32 would allow 768. The narrow window
        // below falls under the limit, at 300 − 32 = 268.
        QCOMPARE(first->width(), 480);
        QCOMPARE(ErrorSnackbar::current(&child), first);

        // Becomes null once the snackbar is destroyed, where a plain pointer would dangle.
        QPointer<ErrorSnackbar> previous(first);
        ErrorSnackbar* second = showErrorSnackbar(&child, ValidationFailure(QStringLiteral("Nom déjà utilisé.")));
        // The old snackbar must be out of sight at once, but it may be destroyed later, which the
        // wait below covers.
        QVERIFY(!previous || !previous->isVisible());
        QCOMPARE(ErrorSnackbar::current(&child), second);
        const auto* detail = second->findChild<QLabel*>("snackbarDetail");
        QCOMPARE(detail->text(), QStringLiteral("Nom déjà utilisé."));
        QVERIFY(detail->isVisibleTo(second));
        QVERIFY(test::waitUntil([&] { return previous.isNull(); }));

        // A narrow window: the window's width less 32.
        window.resize(300, 400);
        QCOMPARE(second->width(), 268);
    }

    // A request the service could not route is told by its kind's title; the service's
    // words go to the log alone, without the link token or the query they carried.
    void technicalMessagesStayInTheLog()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Static because a message handler must be a plain function, so the lambda cannot capture
        // a local list. Its content outlives the call, hence the clear().
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
        // A failed check returns from the test at once, and the guard restores the handler on that
        // path too.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // The message is logged at info level, which has to be enabled for this category for the
        // checks below to find it.
        QLoggingCategory::setFilterRules(QStringLiteral("korvane.errors.info=true"));

        // Carries a link token in the path, after "public/", and a query. In the log the token
        // becomes *** and the query is dropped.
        const QString message = QStringLiteral("No route for POST /api/v1/public/s3cret/items?path=/Perso&token=abc");
        const ValidationFailure failure(message);
        ErrorSnackbar* bar = showErrorSnackbar(&window, failure);
        // The wording decides and not only the type: the same ValidationFailure with a sentence
        // fit for the user shows it as detail.
        QCOMPARE(bar->findChild<QLabel*>("snackbarTitle")->text(),
            QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants."));
        QVERIFY(!bar->findChild<QLabel*>("snackbarDetail")->isVisibleTo(bar));
        const QString log = logged.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("No route for POST /api/v1/public/***/items")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("s3cret")) && !log.contains(QStringLiteral("token")), qPrintable(log));

        // A sentence fit to show is not logged again.
        logged.clear();
        showErrorSnackbar(&window, ValidationFailure(QStringLiteral("Nom déjà utilisé.")));
        QVERIFY2(logged.isEmpty(), qPrintable(logged.join(QLatin1Char('\n'))));
    }

    // Under the theme's application font, sized in pixels, the detail reads smaller than
    // the title above it.
    void snackbarDetailIsSmallerThanItsTitle()
    {
        // Saved because the application font is shared by every test of the process.
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(AppTheme::light().text().bodyMedium.font);
        QWidget window;
        ErrorSnackbar* snackbar = showErrorSnackbar(&window, ValidationFailure(QStringLiteral("Nom déjà utilisé.")));
        // QFontInfo gives the size really used, in pixels, whereas QFont::pixelSize() is −1 for a
        // font set in points.
        const int titleSize = QFontInfo(snackbar->findChild<QLabel*>("snackbarTitle")->font()).pixelSize();
        const int detailSize = QFontInfo(snackbar->findChild<QLabel*>("snackbarDetail")->font()).pixelSize();
        // Restored before the checks, since a failed one would leave the test without reaching a
        // later line.
        QApplication::setFont(applicationFont);
        QCOMPARE(titleSize, AppTheme::light().text().bodyMedium.font.pixelSize());
        QVERIFY2(detailSize < titleSize, qPrintable(QStringLiteral("%1 / %2").arg(detailSize).arg(titleSize)));
    }

    // However its detail wraps (a long path without spaces, prose longer than two
    // lines), the snackbar is tall enough for the lines it shows, none drawn over another
    // or cut at its bottom.
    void snackbarIsTallEnoughForItsLines_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("windowWidth");
        // Windows of 1440 and 1000 pixels both leave the snackbar at its full 480, so only the
        // text differs between these rows.
        QTest::newRow("short") << QStringLiteral("Nom déjà utilisé.") << 1440;
        QTest::newRow("a path") << QStringLiteral("Verrouillé : /Documents/Projets-2026/Clients/Acme-Industries/Contrats-signes/Annexes")
                                << 1440;
        QTest::newRow("prose") << QStringLiteral("Le service a refusé la demande parce que le dossier de destination "
                                                 "est verrouillé par un autre membre de l'organisation depuis hier soir, "
                                                 "réessayez plus tard ou demandez-lui de le libérer.")
                               << 1000;
        // The same path with less room: the snackbar gets 360 − 32 = 328 pixels instead of 480.
        QTest::newRow("a path, narrow window")
            << QStringLiteral("Verrouillé : /Documents/Projets-2026/Clients/Acme-Industries/Contrats-signes/Annexes") << 360;
    }
    void snackbarIsTallEnoughForItsLines()
    {
        QFETCH(QString, detail);
        QFETCH(int, windowWidth);
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(AppTheme::light().text().bodyMedium.font);
        QWidget window;
        window.resize(windowWidth, 800);
        window.show();
        // Sizes are settled only once the window is on screen, so measuring before that would tell
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ErrorSnackbar* snackbar = showErrorSnackbar(&window, NotFoundFailure(detail));
        // Lets the pending layout events run, so that the heights read below are the final ones.
        QCoreApplication::processEvents();
        const auto* title = snackbar->findChild<QLabel*>("snackbarTitle");
        const auto* shown = snackbar->findChild<QLabel*>("snackbarDetail");
        // The height the text needs when wrapped to the width the label was really given.
        const int titleNeeds = title->heightForWidth(title->width());
        const int detailNeeds = shown->heightForWidth(shown->width());
        // Copied into plain numbers because restoring the font below can change the layout again.
        const int titleHeight = title->height();
        const int detailHeight = shown->height();
        const int detailBottom = shown->geometry().bottom();
        const int snackbarHeight = snackbar->height();
        QApplication::setFont(applicationFont);
        QVERIFY2(titleHeight >= titleNeeds, qPrintable(QStringLiteral("%1 < %2").arg(titleHeight).arg(titleNeeds)));
        QVERIFY2(detailHeight >= detailNeeds, qPrintable(QStringLiteral("%1 < %2").arg(detailHeight).arg(detailNeeds)));
        // bottom() is the last row inside the rectangle, top + height − 1, so a label that ends
        // exactly at the snackbar's edge still passes.
        QVERIFY(detailBottom < snackbarHeight);
        // The snackbar must also stay within the window, which matters most when a narrow one
        // makes it tall.
        QVERIFY(snackbar->geometry().bottom() < window.height());
    }

    void snackbarSpeaksTheLanguageOfTheContext()
    {
        QWidget window;
        // The language is looked up from the context widget, so it must be provided before the
        // snackbar is made. The tests that provide none get French.
        AppL10n::provide(&window, QStringLiteral("en"));
        ErrorSnackbar* snackbar = showErrorSnackbar(&window, NotFoundFailure(QStringLiteral("x")));
        QCOMPARE(snackbar->findChild<QLabel*>("snackbarTitle")->text(), QStringLiteral("Item not found."));
    }

    void authFailureActionEndsTheSessionEvenWithARetry()
    {
        SignedInRepository repository;
        AuthCubit cubit(repository);
        test::runTask(cubit.bootstrap());
        QVERIFY(cubit.is<Authenticated>());

        QWidget root;
        // Provided on the root before the view is built below it, so that the view can find the
        // session it has to end.
        AuthCubit::provide(&root, &cubit);
        auto* view = new AppErrorStateView(AuthFailure(QStringLiteral("expired")), &root);
        // A retry is offered on purpose: trying again cannot help with an expired session, so
        // signing in again must take its place.
        view->setRetryOffered(true);
        QSignalSpy retries(view, &AppErrorStateView::retryRequested);
        auto* retry = view->findChild<QPushButton*>();
        QCOMPARE(retry->text(), QStringLiteral("Se reconnecter"));
        retry->click();
        // Read straight after the click, with no wait, as the repository's logout finishes at
        // once.
        QVERIFY(cubit.is<Unauthenticated>());
        // The one click must not also ask for a retry, which would repeat the failed request.
        QCOMPARE(retries.count(), 0);
    }

    void otherFailuresOfferTheGivenRetry()
    {
        QWidget root;
        FailureDetails details;
        details.correlationId = QStringLiteral("req-7");
        auto* view = new AppErrorStateView(ServerFailure(QStringLiteral("boom"), 500, details), &root);
        view->setRetryOffered(true);
        QSignalSpy retries(view, &AppErrorStateView::retryRequested);
        QCOMPARE(view->findChild<QLabel*>("errorTitle")->text(),
            QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants."));
        // The correlation id is shown to the user, so that it can be quoted when the error is
        // reported.
        QVERIFY(view->findChild<QLabel*>("errorReference")->text().contains(QStringLiteral("req-7")));
        view->findChild<QPushButton*>()->click();
        QCOMPARE(retries.count(), 1);

        auto* noRetry = new AppErrorStateView(ServerFailure(QStringLiteral("boom")), &root);
        // The button exists but stays hidden until a retry is offered. isHidden() is asked because
        // the root is never shown, so isVisible() would be false in any case.
        QVERIFY(noRetry->findChild<QPushButton*>()->isHidden());
    }
};

KORVANE_TEST(ErrorViewsTest)

#include "error_views_test.moc"
