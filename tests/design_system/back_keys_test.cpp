#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using namespace korvane;

namespace {

// A field that clears on Escape while it holds text, and lets the key go when empty.
class ClearingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// A page as the application's are made: a bar with its back arrow, a list and a field.
struct FixturePage {
    QWidget* page = nullptr;
    QPushButton* arrow = nullptr;
    QWidget* bar = nullptr;
    QListWidget* list = nullptr;
    ClearingField* field = nullptr;
    int backs = 0;
};

void fillPage(FixturePage& fixture, QWidget* page)
{
    fixture.page = page;
    auto* column = new QVBoxLayout(page);
    fixture.bar = new QWidget(page);
    auto* row = new QHBoxLayout(fixture.bar);
    fixture.arrow = new QPushButton(QStringLiteral("Retour"), fixture.bar);
    fixture.arrow->setFocusPolicy(Qt::TabFocus);
    row->addWidget(fixture.arrow);
    row->addStretch(1);
    column->addWidget(fixture.bar);
    fixture.field = new ClearingField(page);
    column->addWidget(fixture.field);
    fixture.list = new QListWidget(page);
    fixture.list->addItems({ QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois") });
    fixture.list->setCurrentRow(1);
    column->addWidget(fixture.list, 1);
    QObject::connect(fixture.arrow, &QPushButton::clicked, page, [&fixture] { ++fixture.backs; });
    PageTopBar::declare(page, fixture.bar, fixture.arrow);
}

} // namespace

class BackKeysTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> m_window;
    QWidget* m_sidebar = nullptr;
    QStackedWidget* m_content = nullptr;
    FixturePage m_page;

    // Where the key or the button reaches: a field of the page, its list, the page
    // itself, the sidebar beside it, or the window with the focus nowhere.
    QWidget* target(const QString& where) const
    {
        if (where == QLatin1String("field"))
            return m_page.field;
        if (where == QLatin1String("list"))
            return m_page.list;
        if (where == QLatin1String("page"))
            return m_page.page;
        if (where == QLatin1String("sidebar"))
            return m_sidebar;
        return m_window.get();
    }

    static void press(QWidget* at, const QString& key)
    {
        if (key == QLatin1String("mouse")) {
            QTest::mouseClick(at, Qt::BackButton, {}, QPoint(4, 4));
            return;
        }
        if (key == QLatin1String("escape"))
            QTest::keyClick(at, Qt::Key_Escape);
        else if (key == QLatin1String("alt+left"))
            QTest::keyClick(at, Qt::Key_Left, Qt::AltModifier);
        else if (key == QLatin1String("back"))
            QTest::keyClick(at, Qt::Key_Back);
        else if (key == QLatin1String("ctrl+left"))
            QTest::keyClick(at, Qt::Key_Left, Qt::ControlModifier);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Motion::setReduced(true);
        ThemeApplier::apply(*qApp, AppTheme::light());
    }

    // A window as the signed-in frame lays it out: a sidebar of entries beside the
    // content, which shows one page at a time.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        auto* row = new QHBoxLayout(m_window.get());
        m_sidebar = new QWidget(m_window.get());
        m_sidebar->setFixedWidth(200);
        auto* entries = new QVBoxLayout(m_sidebar);
        auto* entry = new QPushButton(QStringLiteral("Organisation"), m_sidebar);
        entry->setFocusPolicy(Qt::TabFocus);
        entries->addWidget(entry);
        row->addWidget(m_sidebar);
        m_content = new QStackedWidget(m_window.get());
        row->addWidget(m_content, 1);
        m_page = FixturePage();
        auto* page = new QWidget;
        fillPage(m_page, page);
        m_content->addWidget(page);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    // Every key of a way back, wherever it is pressed in the window, does what the
    // arrow does, once; other keys do not.
    void keysGoBackFromAnywhereInTheWindow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("backs");
        const QStringList keys { "escape", "alt+left", "back", "mouse" };
        const QStringList places { "field", "list", "page", "sidebar", "window" };
        for (const QString& key : keys) {
            for (const QString& where : places)
                QTest::newRow(qPrintable(key + " in " + where)) << key << where << 1;
        }
        QTest::newRow("ctrl+left in list") << "ctrl+left" << "list" << 0;
    }
    void keysGoBackFromAnywhereInTheWindow()
    {
        QFETCH(QString, key);
        QFETCH(QString, where);
        QFETCH(int, backs);
        QWidget* at = target(where);
        at->setFocus();
        press(at, key);
        QCOMPARE(m_page.backs, backs);
        // Alt+Left went to the page, not to the list's current row.
        QCOMPARE(m_page.list->currentRow(), 1);
    }

    // What owns Escape first keeps it: the field clears before the page goes back, a
    // dialog drawn over the page and a menu close alone.
    void escapeBelongsFirstToWhatOwnsIt()
    {
        m_page.field->setText(QStringLiteral("rapport"));
        m_page.field->setFocus();
        QTest::keyClick(m_page.field, Qt::Key_Escape);
        QVERIFY(m_page.field->text().isEmpty());
        QCOMPARE(m_page.backs, 0);
        QTest::keyClick(m_page.field, Qt::Key_Escape);
        QCOMPARE(m_page.backs, 1);

        AppDialog* dialog = AppDialog::open(m_page.page, QStringLiteral("Inviter"), new QLabel(QStringLiteral("?")),
            [](AppDialog*) { return QList<QWidget*>(); });
        QCoreApplication::processEvents();
        QVERIFY(dialog->isAncestorOf(m_window->focusWidget()));
        press(m_page.list, QStringLiteral("alt+left"));
        press(m_sidebar, QStringLiteral("alt+left"));
        QTest::mouseClick(dialog, Qt::BackButton, {}, dialog->rect().center());
        QCOMPARE(m_page.backs, 1);
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(m_page.backs, 1);

        QMenu menu(m_page.page);
        menu.addAction(QStringLiteral("Retirer"));
        menu.popup(m_page.page->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu.isVisible());
        QCOMPARE(m_page.backs, 1);
    }

    // A plain field that holds typed text takes Escape before its page: a one-line field
    // is cleared first, a multi-line one keeps its text and the page stays.
    void typedTextIsNotDroppedByEscape()
    {
        auto* line = new QLineEdit(m_page.page);
        auto* notes = new QPlainTextEdit(m_page.page);
        m_page.page->layout()->addWidget(line);
        m_page.page->layout()->addWidget(notes);
        QCoreApplication::processEvents();

        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Carol"));
        QTest::keyClick(line, Qt::Key_Escape);
        QVERIFY(line->text().isEmpty());
        QCOMPARE(m_page.backs, 0);
        QTest::keyClick(line, Qt::Key_Escape);
        QCOMPARE(m_page.backs, 1);

        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("brouillon"));
        QTest::keyClick(notes, Qt::Key_Escape);
        QCOMPARE(notes->toPlainText(), QStringLiteral("brouillon"));
        QCOMPARE(m_page.backs, 1);
        notes->clear();
        QTest::keyClick(notes, Qt::Key_Escape);
        QCOMPARE(m_page.backs, 2);

        line->setReadOnly(true);
        line->setText(QStringLiteral("lien"));
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Escape);
        QCOMPARE(line->text(), QStringLiteral("lien"));
        QCOMPARE(m_page.backs, 3);
    }

    // Escape in a field of a dialog is the dialog's: the dialog closes at once, whether the
    // field shows the value it opened with or typed text. The field is never emptied
    // first, nor the page under the dialog left.
    void escapeInADialogsFieldIsTheDialogs_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("the value it opened with") << false;
        QTest::newRow("typed text") << true;
    }
    void escapeInADialogsFieldIsTheDialogs()
    {
        QFETCH(bool, typed);
        auto* field = new QLineEdit(QStringLiteral("500"));
        QPointer<AppDialog> dialog = AppDialog::open(
            m_page.page, QStringLiteral("Quota — Finance"), field, [](AppDialog*) { return QList<QWidget*>(); });
        QSignalSpy finished(dialog.data(), &AppDialog::finished);
        field->setFocus();
        if (typed)
            QTest::keyClicks(field, QStringLiteral("0"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(m_page.backs, 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(field->text(), typed ? QStringLiteral("5000") : QStringLiteral("500"));
        QTRY_VERIFY(!dialog);
        for (const AppDialog* open : m_window->findChildren<AppDialog*>())
            QVERIFY(!open->isVisible());
    }

    // The innermost page goes back first; one whose arrow is hidden or disabled lets the
    // keys go to the page around it.
    void innermostPageFirst()
    {
        FixturePage inner;
        auto* innerPage = new QWidget(m_page.page);
        fillPage(inner, innerPage);
        m_page.page->layout()->addWidget(innerPage);
        innerPage->show();
        QTest::keyClick(inner.list, Qt::Key_Escape);
        QTest::keyClick(m_sidebar, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(inner.backs, 2);
        QCOMPARE(m_page.backs, 0);
        inner.arrow->setEnabled(false);
        QTest::keyClick(inner.list, Qt::Key_Escape);
        inner.arrow->setEnabled(true);
        inner.arrow->hide();
        QTest::mouseClick(inner.list->viewport(), Qt::BackButton);
        QCOMPARE(inner.backs, 2);
        QCOMPARE(m_page.backs, 2);
    }

    // Two pages side by side: a key pressed in neither goes to neither, a key pressed in
    // one goes to that one. A page hidden by the content's stack takes no key.
    void aKeyOutsideTwoPagesGoesNowhere()
    {
        FixturePage second;
        auto* other = new QWidget(m_window.get());
        fillPage(second, other);
        m_window->layout()->addWidget(other);
        other->show();
        QTest::keyClick(m_sidebar, Qt::Key_Escape);
        QCOMPARE(m_page.backs + second.backs, 0);
        QTest::keyClick(second.list, Qt::Key_Escape);
        QCOMPARE(second.backs, 1);
        QCOMPARE(m_page.backs, 0);

        delete other;
        auto* next = new QWidget;
        m_content->addWidget(next);
        m_content->setCurrentWidget(next);
        QTest::keyClick(m_sidebar, Qt::Key_Escape);
        QCOMPARE(m_page.backs, 0);
    }

    // A dialog that closes hands the focus back to what held it when that can still take
    // it, else to the page's main view: never to the next widget of the window's chain
    // (the sidebar), nor nowhere.
    void aClosedDialogHandsTheFocusBack_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what became of the field while the dialog was open
        QTest::addColumn<bool>("byKeys"); // Return on "Annuler", else the dialog's answer
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept, Return on Annuler") << "kept" << true << "field";
        QTest::newRow("kept, answered") << "kept" << false << "field";
        QTest::newRow("hidden") << "hidden" << true << "list";
        QTest::newRow("disabled") << "disabled" << false << "list";
        QTest::newRow("deleted") << "deleted" << false << "list";
    }
    void aClosedDialogHandsTheFocusBack()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, byKeys);
        QFETCH(QString, expected);
        markMainView(m_page.list);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_page.field->setFocus(Qt::MouseFocusReason);
        AppDialog* dialog = AppDialog::open(m_page.page, QStringLiteral("Nouveau dossier"), new QLineEdit,
            [](AppDialog* d) {
                auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
                QObject::connect(cancel, &AppButton::clicked, d, [d] { d->dismiss(); });
                auto* create = new AppButton(QStringLiteral("Créer"), AppButtonVariant::Primary);
                QObject::connect(create, &AppButton::clicked, d, [d] { d->done(true); });
                return QList<QWidget*> { cancel, create };
            });
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        if (meanwhile == u"hidden")
            m_page.field->hide();
        else if (meanwhile == u"disabled")
            m_page.field->setEnabled(false);
        else if (meanwhile == u"deleted")
            delete std::exchange(m_page.field, nullptr);
        if (byKeys) {
            QWidget* cancel = dialog->actions().first();
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(cancel, Qt::Key_Return);
        } else {
            dialog->done(true);
        }
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), target(expected));
    }
};

KORVANE_TEST(BackKeysTest)

#include "back_keys_test.moc"
