/*
 * Checks where toasts sit in a window, how long they stay, what they let through to the widgets
 * below and how they treat focus and dialogs. Every test gets a window of 1000 by 700 and its
 * KorvaToast, whose timers are replaced by a ManualTimerSource, so durations are stepped through
 * without waiting. Toasts are shown through AppSnackbar or KorvaToast::show(), and active() then
 * gives the views in slot order. Slots start 16 from the top and lie 80 apart.
 */
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "manual_timer_source.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace korvane;
using namespace std::chrono_literals;

class ToastTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> m_window;
    test::ManualTimerSource m_timers;
    // Borrowed from KorvaToast::of() for the current window; cleanup() clears it before the window
    // goes.
    KorvaToast* m_toasts = nullptr;

    // Tops of the cards in window coordinates, in the order of active(). The card is measured
    // without the shadow around it.
    QList<int> tops() const
    {
        QList<int> result;
        for (ToastView* view : m_toasts->active())
            result.append(view->cardGeometry().top());
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests read positions right after a call and do not wait for a movement to end.
        Motion::setReduced(true);
        ThemeApplier::apply(*qApp, AppTheme::light());
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        // A fresh source drops the timers the previous test left pending. The member keeps its
        // address, which is what the toasts are given below.
        m_timers = test::ManualTimerSource();
        m_toasts = KorvaToast::of(m_window.get());
        m_toasts->setTimerSource(&m_timers);
    }

    void cleanup()
    {
        m_toasts = nullptr;
        m_window.reset();
    }

    void stacksInSlotsAndMovesUp()
    {
        auto* first = AppSnackbar::info(m_window.get(), QStringLiteral("Profil enregistré."));
        AppSnackbar::success(m_window.get(), QStringLiteral("Copié."));
        AppSnackbar::warning(m_window.get(), QStringLiteral("Attention."));
        // Slot n starts at 16 + 80 * n, which gives 16, 96 and 176 for three toasts.
        QCOMPARE(tops(), (QList<int> { 16, 96, 176 }));
        // QRect::right() is left + width - 1, hence the + 1: in a window 1000 wide the card ends
        // at 984 and right() reads 983.
        for (ToastView* view : m_toasts->active())
            QCOMPARE(view->cardGeometry().right() + 1, m_window->width() - 16);

        auto* close = first->findChild<AppIconButton*>("toastClose");
        QCOMPARE(close->toolTip(), QStringLiteral("Fermer"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The two that remain each move up one slot, from 96 to 16 and from 176 to 96.
        QCOMPARE(tops(), (QList<int> { 16, 96 }));
        QCOMPARE(m_toasts->active().first()->spec().message, QStringLiteral("Copié."));
    }

    void severityDurations_data()
    {
        // The number serves both as the index into the functions and as the value expected for the
        // enum.
        QTest::addColumn<int>("severity");
        QTest::addColumn<int>("durationMs");
        QTest::newRow("info") << 0 << 4000;
        QTest::newRow("success") << 1 << 4000;
        QTest::newRow("warning") << 2 << 5000;
        QTest::newRow("error") << 3 << 6000;
    }
    void severityDurations()
    {
        QFETCH(int, severity);
        QFETCH(int, durationMs);
        using Show = ToastView* (*)(QWidget*, const QString&);
        // The order must follow the values of the severity enum; the check on spec() below fails
        // if the two drift apart.
        const Show show[] = { &AppSnackbar::info, &AppSnackbar::success, &AppSnackbar::warning, &AppSnackbar::error };
        ToastView* view = show[severity](m_window.get(), QStringLiteral("Message"));
        QCOMPARE(static_cast<int>(view->spec().severity), severity);
        QCOMPARE(view->spec().duration.count(), durationMs);

        // One millisecond short of the duration the toast must still be there, and the next one
        // must end it: 3999 and then 4000 for an info.
        m_timers.advanceMsecs(durationMs - 1);
        QCOMPARE(m_toasts->active().size(), 1);
        m_timers.advanceMsecs(1);
        QVERIFY(m_toasts->active().isEmpty());
    }

    // The shadow around a card is not the toast: a click there reaches the widget the
    // shadow lies over, press and release alike; a click on the card does not.
    void aClickOnTheShadowReachesTheWidgetBelow()
    {
        // A duration of 0 keeps the toast for the whole test.
        ToastView* view = KorvaToast::show(m_window.get(), ToastSpec { QStringLiteral("Téléchargement lancé"), ToastSeverity::Info, 0ms });
        const QRect card = view->cardGeometry();
        auto* below = new QPushButton(QStringLiteral("Télécharger"), m_window.get());
        // The button starts 10 above the card's bottom edge and reaches about 30 below it, so part
        // of it lies under the card and part under the shadow.
        below->setGeometry(card.left() - 40, card.bottom() - 10, card.width(), 40);
        below->show();
        // The button was added later and would lie on top of the toast, taking the clicks itself.
        view->raise();
        int clicks = 0;
        connect(below, &QPushButton::clicked, this, [&clicks] { ++clicks; });

        // 12 below the card's bottom edge, which is off the card but still over the button.
        const QPoint onShadow = view->mapFrom(m_window.get(), QPoint(card.left() + 10, card.bottom() + 12));
        // Without this the click could fall outside the toast's widget, and the test would say
        // nothing about passing it on.
        QVERIFY(view->rect().contains(onShadow));
        QTest::mouseClick(view, Qt::LeftButton, {}, onShadow);
        QCOMPARE(clicks, 1);
        QVERIFY(!below->isDown());

        // 4 above the card's bottom edge: the button lies here too, but the card covers it.
        const QPoint onCard = view->mapFrom(m_window.get(), QPoint(card.left() + 10, card.bottom() - 4));
        QTest::mouseClick(view, Qt::LeftButton, {}, onCard);
        QCOMPARE(clicks, 1);

        // A press on the shadow followed by a release over the card still ends the
        // button's press.
        QTest::mousePress(view, Qt::LeftButton, {}, onShadow);
        QVERIFY(below->isDown());
        // The release has to go to the widget that got the press, not to what lies under the
        // pointer now; otherwise the button would stay down.
        QTest::mouseRelease(view, Qt::LeftButton, {}, onCard);
        QVERIFY(!below->isDown());
    }

    // The first toast is due at 4000. The two errors are shown at 1000 and due at 7000, so the
    // steps land on 4000, 6999 and 7000.
    void closedByHandIsNotClosedAgainByItsTimer()
    {
        auto* early = AppSnackbar::info(m_window.get(), QStringLiteral("Premier"));
        m_timers.advanceMsecs(1000);
        AppSnackbar::error(m_window.get(), QStringLiteral("Deuxième"));
        AppSnackbar::error(m_window.get(), QStringLiteral("Troisième"));
        QTest::mouseClick(early->findChild<AppIconButton*>("toastClose"), Qt::LeftButton);
        QCOMPARE(tops(), (QList<int> { 16, 96 }));

        // The first toast's timer fires now and must touch nobody else.
        m_timers.advanceMsecs(3000);
        QCOMPARE(m_toasts->active().size(), 2);
        QCOMPARE(tops(), (QList<int> { 16, 96 }));
        m_timers.advanceMsecs(2999); // the others were shown at 1 s for 6 s
        QCOMPARE(m_toasts->active().size(), 2);
        m_timers.advanceMsecs(1);
        QVERIFY(m_toasts->active().isEmpty());
    }

    void zeroDurationStaysUntilClosed()
    {
        ToastView* view
            = KorvaToast::show(m_window.get(), ToastSpec { QStringLiteral("Reste"), ToastSeverity::Info, 0ms });
        // No timer is asked for at all, as opposed to a timer of 0 ms that would close the toast
        // at the next advance.
        QCOMPARE(m_timers.pendingCount(), size_t(0));
        m_timers.advanceMsecs(3'600'000);
        QCOMPARE(m_toasts->active().size(), 1);
        m_toasts->dismiss(view);
        // The second call finds the toast already gone from the list and must change nothing.
        m_toasts->dismiss(view);
        QVERIFY(m_toasts->active().isEmpty());
    }

    void longMessageWrapsInsideTheCard()
    {
        const QString longText = QStringLiteral("Le fichier « Rapport annuel final version corrigée.pdf » n'a pas "
                                                "pu être importé, car l'espace de stockage est plein.");
        auto* tall = AppSnackbar::error(m_window.get(), longText);
        auto* next = AppSnackbar::info(m_window.get(), QStringLiteral("Court"));
        QCOMPARE(tall->cardGeometry().width(), ToastView::kMaxCardWidth);
        // Taller than the distance between two slots, so this card reaches past 96, where the next
        // one starts.
        QVERIFY(tall->cardGeometry().height() > 80);
        QCOMPARE(next->cardGeometry().top(), 96); // slots stay 80 apart, overlap allowed
        // The maximum width is a limit and not a fixed size: a short message gets a narrower card.
        QVERIFY(next->cardGeometry().width() < ToastView::kMaxCardWidth);
    }

    void messagesArePlainText()
    {
        auto* view
            = AppSnackbar::info(m_window.get(), QStringLiteral("<b>Alice</b> a partagé <a href='x'>un lien</a>"));
        const auto* message = view->findChild<QLabel*>("toastMessage");
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(message->text(), QStringLiteral("<b>Alice</b> a partagé <a href='x'>un lien</a>"));
        // The accessible name carries the same characters, tags included.
        QCOMPARE(view->accessibleName(), message->text());
    }

    // One toast is older than the dialog and one is newer. The older one is the harder case, since
    // a dialog opened later would normally be stacked above it.
    void toastsStayAboveDialogs()
    {
        auto* before = AppSnackbar::info(m_window.get(), QStringLiteral("Avant"));
        AppDialog* dialog = AppDialog::openDestructiveConfirm(
            m_window.get(), QStringLiteral("Supprimer ?"), QStringLiteral("Message"), QStringLiteral("Supprimer"));
        auto* during = AppSnackbar::info(m_window.get(), QStringLiteral("Pendant"));
        QCoreApplication::processEvents();
        // For sibling widgets the order of children() is the stacking order, with later ones on
        // top.
        const QObjectList order = m_window->children();
        QVERIFY(order.indexOf(before) > order.indexOf(dialog));
        QVERIFY(order.indexOf(during) > order.indexOf(dialog));
        // childAt() returns the deepest widget at the point, so either the toast or something
        // inside it is a right answer.
        QVERIFY(before->isAncestorOf(m_window->childAt(before->cardGeometry().center()))
            || m_window->childAt(before->cardGeometry().center()) == before);
        dialog->dismiss();
    }

    // Whatever the window holds (a page's bar with its buttons, chips and rows under it, a
    // control shown later), the toasts keep their slots at the window's top right corner:
    // tops 16, 96 and 176, right edges 16 from the window's, the freed slot taken up.
    void toastsKeepTheCornerWhateverIsUnderThem()
    {
        // Built without a parent; adding it to the window's layout below makes the window its
        // owner.
        auto* page = new QWidget;
        auto* bar = new QWidget(page);
        bar->setFixedHeight(64);
        auto* row = new QHBoxLayout(bar);
        row->addWidget(new QLabel(QStringLiteral("Organisation"), bar), 1);
        auto* invite = new QPushButton(QStringLiteral("Inviter un membre"), bar);
        row->addWidget(invite);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        for (int i = 0; i < 3; ++i)
            column->addWidget(new QPushButton(QStringLiteral("Ligne %1").arg(i), page));
        column->addStretch(1);
        PageTopBar::declare(page, bar);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        QCoreApplication::processEvents();

        ToastView* first = AppSnackbar::success(m_window.get(), QStringLiteral("Invitation envoyée."));
        AppSnackbar::info(m_window.get(), QStringLiteral("Copié."));
        AppSnackbar::error(m_window.get(), QStringLiteral("Refusé."));
        QCoreApplication::processEvents();
        QCOMPARE(tops(), (QList<int> { 16, 96, 176 }));
        // Placed exactly over the first toast and shown after it. The toasts must neither make
        // room for it nor move down.
        auto* chip = new QPushButton(QStringLiteral("Mes fichiers"), m_window.get());
        chip->setGeometry(first->cardGeometry());
        chip->show();
        QCoreApplication::processEvents();
        QCOMPARE(tops(), (QList<int> { 16, 96, 176 }));

        // The right edge is expected to follow the window: 1200 - 16 = 1184.
        m_window->resize(1200, 700);
        QCoreApplication::processEvents();
        for (ToastView* view : m_toasts->active())
            QCOMPARE(view->cardGeometry().right() + 1, 1200 - 16);
        m_toasts->dismiss(first);
        QCOMPARE(tops(), (QList<int> { 16, 96 }));
    }

    // A toast never takes the keyboard focus: not as it shows, not by a click on its
    // close button, not when the control that had it goes; the user may tab there.
    void toastsNeverTakeTheFocus()
    {
        auto* field = new QLineEdit(m_window.get());
        field->setGeometry(20, 300, 200, 30);
        auto* button = new QPushButton(QStringLiteral("Envoyer"), m_window.get());
        button->setGeometry(20, 340, 120, 30);
        field->show();
        button->show();
        m_window->activateWindow();
        // Focus is given only inside an active window, so the test waits for that before it types.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("rap"));

        ToastView* toast = AppSnackbar::info(m_window.get(), QStringLiteral("Lien copié."));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(QApplication::activeWindow(), m_window.get());
        // Typed into whichever widget has the focus: had the toast taken it, the field would still
        // read "rap" and not "rapport".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("port"));
        QCOMPARE(field->text(), QStringLiteral("rapport"));

        QTest::mouseClick(toast->findChild<AppIconButton*>("toastClose"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), field);

        // The control holding the focus goes while a toast, next in the focus chain,
        // shows: the focus goes on past it.
        button->setFocus();
        // The new toast comes after the button in the focus chain, so hiding the button would hand
        // the focus to it by default.
        toast = AppSnackbar::info(m_window.get(), QStringLiteral("Envoyé."));
        button->hide();
        QCoreApplication::processEvents();
        QVERIFY(!toast->isAncestorOf(QApplication::focusWidget()));

        field->setFocus();
        // With the button hidden, the toast is what Tab reaches next from the field. Skipping
        // toasts when focus moves by itself must not make them unreachable by keyboard.
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY(toast->isAncestorOf(QApplication::focusWidget()));
    }

    // A toast asked for from a nested widget belongs to the window that contains it: it is listed
    // under that window, and the test's own window stays empty.
    void toastsBelongToTheirWindow()
    {
        QWidget other;
        other.resize(400, 300);
        auto* child = new QWidget(&other);
        AppSnackbar::info(child, QStringLiteral("Ailleurs"));
        QCOMPARE(KorvaToast::of(&other)->active().size(), 1);
        QVERIFY(m_toasts->active().isEmpty());
    }
};

KORVANE_TEST(ToastTest)

#include "toast_test.moc"
