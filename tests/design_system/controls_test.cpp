/*
 * Checks the visible state and the input handling of the design system's widgets: sizes, colours,
 * focus rings, key and mouse presses, avatar pictures and dialog answers. Each test class inherits
 * a fixture that sets the light theme once and gives each test, and each row of a test's data, a
 * new window that owns the widgets under test. A test then drives a control through its setters or
 * through simulated events and compares what its getters, signal spies or rendered pixels report.
 * Slots ending in _data supply the rows that the slot of the same name fetches by column name, so
 * both must agree on names and types. Dialog tests either open a dialog and act on it directly, or
 * queue their steps first and then run the task that yields the answer.
 */
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_switch.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/line_clamp_label.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/theme_applier.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

using namespace korvane;

namespace {
// Opaque red that destructive buttons and tiles are expected to show. It is written out here
// rather than taken from the colour scheme, so a change to the control's red must be matched by
// hand.
const QColor kRed = QColor::fromRgba(0xFFC62828);

// Reads the colours from the same light theme that initTestCase applies, so expected values follow
// the theme instead of repeating its numbers. Applying another theme in the fixture without
// changing this would make the colour comparisons meaningless.
ColorScheme scheme()
{
    return AppTheme::light().colors();
}

// Delivers the enter event straight to the widget and returns once it is handled, so a test can
// read the hovered look on the next line. The real pointer is not moved, and so its position on
// the test machine plays no part in the event.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

// Ends what hover() began. Qt sends no Leave of its own for an enter event made by hand, so a test
// that wants the resting look back must call this.
void unhover(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}
} // namespace

// Base of the test classes below. Qt Test finds initTestCase, init and cleanup by name, inherited
// ones included, but runs only private slots as tests. Being protected, these serve each subclass
// without counting as tests, and a subclass that declares a slot of the same name replaces the one
// here.
class ControlsFixture : public QObject {
    Q_OBJECT
protected:
    // Owns the window and, through Qt's parent and child tree, the widgets placed in it. A raw
    // pointer returned by place() is therefore valid only until this is reset.
    std::unique_ptr<QWidget> m_window;

    // Hands the widget over to the window, fits it to its size hint, since no layout will do so,
    // and returns it with its own type. The order matters: setParent hides a widget, so show has
    // to come last. Widgets land at the window's top left corner, so a test that places two must
    // move one of them.
    template <typename W> W* place(W* widget)
    {
        widget->setParent(m_window.get());
        widget->adjustSize();
        widget->show();
        return widget;
    }

protected Q_SLOTS:
    // Runs once per test class, before its first window exists. Many tests read a colour, an
    // elevation or a grabbed image straight after an event without waiting, which is why motion is
    // reduced first.
    void initTestCase()
    {
        Motion::setReduced(true);
        ThemeApplier::apply(*qApp, AppTheme::light());
    }
    // Runs before each test and again before each data row, so no row sees widgets left by
    // another. The window is already visible when controls are added, and Qt does not show a child
    // added to a visible parent by itself, hence the explicit show calls in the tests.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_window->show();
    }
    // Deletes the window with the widgets still in it. It also runs after
    // closingTheWindowAnswersNoValue, which has already emptied the pointer; resetting an empty
    // unique_ptr does nothing.
    void cleanup() { m_window.reset(); }
};

// Covers the text button: its measures, its colours by variant, when it takes a press, and how it
// shows keyboard focus.
class AppButtonTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<AppButtonSize>("size");
        QTest::addColumn<int>("minHeight");
        QTest::addColumn<int>("iconSize");
        QTest::newRow("small") << AppButtonSize::Small << 32 << 16;
        QTest::newRow("medium") << AppButtonSize::Medium << 44 << 20;
        QTest::newRow("large") << AppButtonSize::Large << 52 << 24;
    }
    void sizes()
    {
        QFETCH(AppButtonSize, size);
        QFETCH(int, minHeight);
        QFETCH(int, iconSize);
        auto* button = place(new AppButton(QStringLiteral("Importer"), AppButtonVariant::Secondary));
        button->setSize(size);
        button->setLeadingIcon(AppIconGlyph::Upload);
        button->setTrailingIcon(AppIconGlyph::ChevronRight);
        // place() fitted the button before the size and the icons were set, so it has to be fitted
        // again for the measures below to mean anything.
        button->adjustSize();
        const int padV = AppButton::metrics(size).paddingV;
        // The height is the larger of the minimum and the icon with padding above and below. For
        // the small size, 16 + 2 * padV passes the minimum of 32 only when the padding is over 8;
        // for the large one, 24 + 2 * padV passes 52 only when it is over 14.
        QCOMPARE(button->height(), std::max(minHeight, iconSize + 2 * padV));
        const auto layout = button->contentLayout();
        QCOMPARE(layout.leading.width(), qreal(iconSize));
        QCOMPARE(layout.trailing.width(), qreal(iconSize));
        // icon, 8 gap, label, 8 gap, icon
        QCOMPARE(layout.label.left() - layout.leading.right(), 8.0);
        QCOMPARE(layout.trailing.left() - layout.label.right(), 8.0);
        // The row is only as wide as its content plus the padding.
        QCOMPARE(qRound(layout.trailing.right() - layout.leading.left()) + 2 * AppButton::metrics(size).paddingH,
            button->width());
    }

    // The spinner has a column of its own because it does not always match the label: on the
    // destructive button the label is onError while the spinner is onPrimary. QColor compares each
    // channel, so a background expected to be transparent must be Qt::transparent itself, black
    // with zero alpha, and not another colour made invisible.
    void variants_data()
    {
        QTest::addColumn<AppButtonVariant>("variant");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("spinner");
        const ColorScheme c = scheme();
        QTest::newRow("primary") << AppButtonVariant::Primary << c.primary << c.onPrimary << c.onPrimary;
        QTest::newRow("secondary") << AppButtonVariant::Secondary << QColor(Qt::transparent) << c.primary << c.primary;
        QTest::newRow("destructive") << AppButtonVariant::Destructive << kRed << c.onError << c.onPrimary;
        QTest::newRow("text") << AppButtonVariant::Text << QColor(Qt::transparent) << c.primary << c.primary;
    }
    void variants()
    {
        QFETCH(AppButtonVariant, variant);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QFETCH(QColor, spinner);
        auto* button = place(new AppButton(QStringLiteral("Action"), variant));
        QCOMPARE(button->backgroundColor(), background);
        QCOMPARE(button->foregroundColor(), foreground);
        QCOMPARE(button->spinnerColor(), spinner);
    }

    // While loading, the button must refuse both the mouse and the keyboard yet keep its normal
    // colours, unlike a disabled one. The icon set beforehand gives way to the spinner, so only
    // one of the two takes room before the label.
    void loadingTakesNoPressAndShowsTheSpinnerFirst()
    {
        auto* button = place(new AppButton(QStringLiteral("Envoyer"), AppButtonVariant::Primary));
        QSignalSpy presses(button, &AppButton::clicked);
        button->setLeadingIcon(AppIconGlyph::Upload);
        button->setLoading(true);
        // The content changed from a 20 or so pixel icon to a spinner, so the button is fitted
        // again before its layout is read.
        button->adjustSize();
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(button->backgroundColor(), scheme().primary); // keeps its colours
        const auto layout = button->contentLayout();
        QVERIFY(layout.leading.isNull()); // the spinner takes the icon's place
        QCOMPARE(layout.spinner.width(), 20.0);
        QCOMPARE(layout.label.left() - layout.spinner.right(), 8.0);
        QCOMPARE(button->spinnerColor(), scheme().onPrimary);
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(presses.count(), 0);

        // The same spy goes on counting. Reaching exactly 1 after one more click shows both that
        // presses work again and that those made while loading were dropped rather than kept for
        // later.
        button->setLoading(false);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses.count(), 1);
    }

    // Checks the disabled look, the label at 38 % opacity and the plain arrow cursor, together
    // with the refusal of clicks. Enabling the button again and clicking it proves that the first
    // click was refused because of the state and not because it missed.
    void disabledTakesNoPress()
    {
        auto* button = place(new AppButton(QStringLiteral("Rien"), AppButtonVariant::Primary));
        QSignalSpy presses(button, &AppButton::clicked);
        QVERIFY(button->isEnabled());
        button->setEnabled(false);
        QCOMPARE(button->foregroundColor(), withAlpha(scheme().onSurface, 0.38));
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses.count(), 0);
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses.count(), 1);
    }

    void fullWidthStretches()
    {
        // This button skips place(): adding it to the window's layout gives it its parent, and the
        // layout rather than adjustSize must decide its width.
        auto* button = new AppButton(QStringLiteral("Créer"), AppButtonVariant::Primary);
        button->setFullWidth(true);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(button);
        button->show();
        // A layout normally waits for the event loop before it moves its widgets. Setting its
        // geometry by hand applies it now, so the button's width can be compared at once: the
        // window's 900 less the left and right margins.
        layout->setGeometry(m_window->rect());
        QCOMPARE(
            button->width(), m_window->width() - layout->contentsMargins().left() - layout->contentsMargins().right());
    }

    // A focus ring reached by the keyboard shows on every variant: on a filled button it
    // is drawn in the label's colour, since one in the fill's colour would not show.
    void keyboardFocusRingShows_data()
    {
        QTest::addColumn<AppButtonVariant>("variant");
        QTest::newRow("primary") << AppButtonVariant::Primary;
        QTest::newRow("destructive") << AppButtonVariant::Destructive;
        QTest::newRow("secondary") << AppButtonVariant::Secondary;
        QTest::newRow("text") << AppButtonVariant::Text;
    }
    // Compares two pictures of the same button, without and with focus, so the test needs to know
    // neither the ring's colour nor its exact shape.
    void keyboardFocusRingShows()
    {
        QFETCH(AppButtonVariant, variant);
        // Takes the focus first, so that the first picture is surely of an unfocused button. The
        // tested button is then moved down to keep the two from overlapping.
        auto* before = place(new QPushButton(QStringLiteral("Avant")));
        auto* button = place(new AppButton(QStringLiteral("Se connecter"), variant));
        button->move(0, 60);
        // hasFocus is true only in the active window, so the test waits for activation before it
        // moves the focus around.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        before->setFocus(Qt::OtherFocusReason);
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // Along the left edge, where the label never is, the ring must change pixels.
        int changed = 0;
        // Looks at the six leftmost columns of each row. For a picture 44 pixels high that is 264
        // pixels, of which at least 22 must have changed, so a few stray pixels at a corner are
        // not taken for a ring.
        for (int y = 0; y < unfocused.height(); ++y) {
            for (int x = 0; x < 6; ++x) {
                const QColor a = unfocused.pixelColor(x, y);
                const QColor b = focused.pixelColor(x, y);
                // Adds up the differences of the three channels, 765 at most. A shift of 40 in
                // each gives 120 and is not counted, 41 in each gives 123 and is, so a faint tint
                // or a smoothing difference does not pass for a visible ring.
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 120)
                    ++changed;
            }
        }
        QVERIFY2(changed >= unfocused.height() / 2, qPrintable(QString::number(changed)));
    }

    // The icon variant cannot be built through the ordinary constructor, which throws instead; the
    // static iconButton() is the way to get one. QFAIL is reached only if nothing was thrown. The
    // message is compared word for word, so rewording it in the control breaks this test.
    void iconVariantIsRefused()
    {
        try {
            AppButton button(QStringLiteral("x"), AppButtonVariant::Icon);
            QFAIL("expected a state error");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral("AppButtonVariant.icon must be built via AppButton.icon() constructor"));
        }
        // The window is passed as parent, so the icon button is deleted with it at cleanup.
        AppIconButton* icon = AppButton::iconButton(AppIconGlyph::Delete, QStringLiteral("Supprimer"), m_window.get());
        QCOMPARE(icon->toolTip(), QStringLiteral("Supprimer"));
        QCOMPARE(icon->sizeHint(), QSize(36, 36));
    }
};

// Covers the card's resting look and how it reacts to the pointer once it has an action.
class AppCardTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // In each row hovering raises the elevation by 2, for example 1 to 3 or 2 to 4. The background
    // differs more: elevated and soft cards keep theirs, an outlined card shows the bare 4 %
    // overlay since nothing lies beneath it, and filled and tonal cards show that overlay blended
    // into their own colour.
    void variants_data()
    {
        QTest::addColumn<AppCardVariant>("variant");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("bordered");
        QTest::addColumn<double>("elevation");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("hoveredElevation");
        QTest::addColumn<QColor>("hoveredBackground");
        const ColorScheme c = scheme();
        QTest::newRow("elevated") << AppCardVariant::Elevated << c.surface << false << 1.0 << 12.0 << 3.0 << c.surface;
        QTest::newRow("outlined") << AppCardVariant::Outlined << QColor(Qt::transparent) << true << 0.0 << 12.0 << 2.0
                                  << withAlpha(c.onSurface, 0.04);
        QTest::newRow("filled") << AppCardVariant::Filled << c.surfaceContainerHighest << false << 0.0 << 12.0 << 2.0
                                << blendOver(c.surfaceContainerHighest, withAlpha(c.onSurface, 0.04));
        QTest::newRow("tonal") << AppCardVariant::Tonal << c.primaryContainer << false << 0.0 << 12.0 << 2.0
                               << blendOver(c.primaryContainer, withAlpha(c.onSurface, 0.04));
        QTest::newRow("soft") << AppCardVariant::Soft << DriveSurfaces::raised(c) << false << 2.0 << 16.0 << 4.0
                              << DriveSurfaces::raised(c);
    }
    void variants()
    {
        QFETCH(AppCardVariant, variant);
        QFETCH(QColor, background);
        QFETCH(bool, bordered);
        QFETCH(double, elevation);
        QFETCH(double, radius);
        QFETCH(double, hoveredElevation);
        QFETCH(QColor, hoveredBackground);
        auto* card = place(new AppCard(variant));
        card->setChild(new QLabel(QStringLiteral("Contenu")));
        // baseLook() gives the look at rest, whereas currentElevation() and currentBackground(),
        // read further down, include the hover. Whether a card has a border is told by the
        // validity of its border value.
        const AppCard::Look look = card->baseLook();
        QCOMPARE(look.background, background);
        QCOMPARE(look.border.isValid(), bordered);
        QCOMPARE(look.elevation, elevation);
        QCOMPARE(look.radius, radius);

        // Without an action the card ignores the pointer.
        hover(card);
        QCOMPARE(card->currentElevation(), elevation);
        QCOMPARE(card->cursor().shape(), Qt::ArrowCursor);
        // The pointer leaves before the card becomes interactive, so the hover further down is a
        // fresh entry and not the continuation of the ignored one.
        unhover(card);

        QSignalSpy taps(card, &AppCard::clicked);
        card->setInteractive(true);
        QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
        hover(card);
        QVERIFY(card->isHovered());
        QCOMPARE(card->currentElevation(), hoveredElevation);
        QCOMPARE(card->currentBackground(), hoveredBackground);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QCOMPARE(taps.count(), 1);
        unhover(card);
        QCOMPARE(card->currentElevation(), elevation);
    }
};

// Covers the list tile: which trailing control it carries, when a tap on it counts, and which
// colours win.
class AppListTileTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // The chevron follows whether the tile has a tap action and stays when the tile is disabled.
    // Switch and checkbox tiles show their control instead of a chevron, and a tap on the tile
    // does not emit clicked there even when it is interactive.
    void trailingAndTaps_data()
    {
        QTest::addColumn<AppListTileVariant>("variant");
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("chevron");
        QTest::addColumn<bool>("hasSwitch");
        QTest::addColumn<bool>("hasCheckbox");
        QTest::addColumn<bool>("tapRuns");
        QTest::newRow("standard, no tap")
            << AppListTileVariant::Standard << false << true << false << false << false << false;
        QTest::newRow("standard, tap") << AppListTileVariant::Standard << true << true << true << false << false
                                       << true;
        QTest::newRow("standard, disabled")
            << AppListTileVariant::Standard << true << false << true << false << false << false;
        QTest::newRow("subtitle, tap") << AppListTileVariant::WithSubtitle << true << true << true << false << false
                                       << true;
        QTest::newRow("switch, tap") << AppListTileVariant::WithSwitch << true << true << false << true << false
                                     << false;
        QTest::newRow("switch, disabled")
            << AppListTileVariant::WithSwitch << true << false << false << true << false << false;
        QTest::newRow("checkbox, tap") << AppListTileVariant::WithCheckbox << true << true << false << false << true
                                       << false;
        QTest::newRow("compact, tap") << AppListTileVariant::Compact << true << true << true << false << false << true;
    }
    void trailingAndTaps()
    {
        QFETCH(AppListTileVariant, variant);
        QFETCH(bool, withTap);
        QFETCH(bool, enabled);
        QFETCH(bool, chevron);
        QFETCH(bool, hasSwitch);
        QFETCH(bool, hasCheckbox);
        QFETCH(bool, tapRuns);
        auto* tile = place(new AppListTile(QStringLiteral("Notifications"), variant));
        // The size is set by hand so that the click below, at (100, 20), falls inside the tile and
        // toward its left, away from its trailing end.
        tile->resize(400, 48);
        QSignalSpy taps(tile, &AppListTile::clicked);
        tile->setInteractive(withTap);
        tile->setEnabled(enabled);
        // The trailing parts are looked up by object name. These names are thus a contract between
        // the tile and its tests: changing one makes the lookup return null.
        auto* switchControl = tile->findChild<AppSwitch*>("tileSwitch");
        QCOMPARE(tile->findChild<QLabel*>("tileChevron") != nullptr, chevron);
        QCOMPARE(switchControl != nullptr, hasSwitch);
        QCOMPARE(tile->findChild<QCheckBox*>("tileCheckBox") != nullptr, hasCheckbox);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(taps.count(), tapRuns ? 1 : 0);
        if (hasSwitch)
            QCOMPARE(switchControl->isEnabled(), enabled);
        // A disabled tile's title is expected at 40 % opacity, not at the 38 % of a disabled
        // button, so the two values cannot be merged into one constant.
        QCOMPARE(tile->titleColor(), enabled ? scheme().onSurface : withAlpha(scheme().onSurface, 0.4));
    }

    // Separates a value set by the program from a change made by the user: the first moves the
    // switch without a signal, the second emits toggled once. Were both to emit, code that writes
    // the stored value back into the tile would be told of its own change.
    void switchReportsChanges()
    {
        auto* tile = place(new AppListTile(QStringLiteral("Synchroniser"), AppListTileVariant::WithSwitch));
        QSignalSpy changes(tile, &AppListTile::toggled);
        auto* switchControl = tile->findChild<AppSwitch*>("tileSwitch");
        QVERIFY(!switchControl->isChecked()); // absent value shows off
        tile->setSwitchValue(true);
        QVERIFY(switchControl->isChecked());
        QCOMPARE(changes.count(), 0);
        QTest::mouseClick(switchControl, Qt::LeftButton);
        QCOMPARE(changes.count(), 1);
        // The switch was on when it was clicked, so the signal must carry the new state, off, and
        // not the one it had before.
        QCOMPARE(changes.first().first().toBool(), false);
        QCOMPARE(switchControl->accessibleName(), QStringLiteral("Synchroniser"));
    }

    // Goes up the order of precedence one step at a time: the scheme's colour by default, then a
    // colour set explicitly, then the destructive red, which overrides even the explicit one and
    // colours the title too.
    void destructiveAndIconColours()
    {
        auto* tile = place(new AppListTile(QStringLiteral("Supprimer"), AppListTileVariant::Standard));
        tile->setLeadingIcon(AppIconGlyph::Delete);
        QCOMPARE(tile->iconColor(), scheme().onSurfaceVariant);
        tile->setIconColor(Qt::green);
        QCOMPARE(tile->iconColor(), QColor(Qt::green));
        tile->setDestructive(true);
        QCOMPARE(tile->iconColor(), kRed);
        QCOMPARE(tile->titleColor(), kRed);
    }

    // The subtitle label exists from the start and is only hidden while empty. isHidden reads the
    // label's own flag, whereas isVisible would also depend on its parents. The tags in the sample
    // text must appear as typed, which the plain text format ensures.
    void subtitleShownWhenGiven()
    {
        auto* tile = place(new AppListTile(QStringLiteral("Partagés"), AppListTileVariant::Standard));
        QVERIFY(tile->findChild<QLabel*>("tileSubtitle")->isHidden());
        tile->setSubtitle(QStringLiteral("<b>12</b> éléments"));
        QVERIFY(!tile->findChild<QLabel*>("tileSubtitle")->isHidden());
        QCOMPARE(tile->findChild<QLabel*>("tileSubtitle")->textFormat(), Qt::PlainText);
    }
};

// Covers the icon button's focus ring and key handling, the ring being checked on the text button
// as well.
class AppIconButtonTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // The ring shows where the keyboard is, not where a click or the program put focus,
    // by one rule for both kinds of button.
    void focusRingOnlyForTheKeyboard_data()
    {
        // The loop below makes ten rows, five focus reasons for each of the two kinds of button.
        // The reason travels as an int and is cast back to Qt::FocusReason in the test.
        QTest::addColumn<bool>("iconButton");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("ring");
        for (const bool icon : { true, false }) {
            const char* kind = icon ? "icon button" : "button";
            QTest::addRow("%s, tab", kind) << icon << int(Qt::TabFocusReason) << true;
            QTest::addRow("%s, back tab", kind) << icon << int(Qt::BacktabFocusReason) << true;
            QTest::addRow("%s, shortcut", kind) << icon << int(Qt::ShortcutFocusReason) << true;
            QTest::addRow("%s, mouse", kind) << icon << int(Qt::MouseFocusReason) << false;
            QTest::addRow("%s, program", kind) << icon << int(Qt::OtherFocusReason) << false;
        }
    }
    void focusRingOnlyForTheKeyboard()
    {
        QFETCH(bool, iconButton);
        QFETCH(int, reason);
        QFETCH(bool, ring);
        auto* before = place(new QPushButton(QStringLiteral("Avant")));
        // The two branches yield unrelated pointer types, so one is cast to QWidget for the
        // conditional to have a single type.
        QWidget* button = iconButton ? static_cast<QWidget*>(place(new AppIconButton(AppIconGlyph::Close, 20)))
                                     : place(new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Secondary));
        button->move(0, 60);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        before->setFocus(Qt::OtherFocusReason);
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::FocusReason(reason));
        QVERIFY(button->hasFocus());
        // Here a single differing pixel counts as a ring. That strictness is needed for the rows
        // that expect none, where the focused button must look exactly like the unfocused one.
        QCOMPARE(button->grab().toImage() != unfocused, ring);
        if (!ring)
            return;
        // Leaving for another window and coming back keeps the ring.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Both events are sent by hand, so the button keeps the real focus throughout. Their
        // reason is the window's activation, which is not one of the keyboard reasons above: a
        // button that judged only the latest reason would lose its ring here.
        QApplication::sendEvent(button, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(button, &in);
        QVERIFY(button->grab().toImage() != unfocused);
    }

    // Enter, Return and Space press a focused icon button, as they do the other buttons,
    // and stop there; a chord presses nothing and goes on to the window's shortcuts.
    void keysPressIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("passedOn");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << false;
        // The keypad's Enter arrives with KeypadModifier set. A check for no modifiers at all
        // would wrongly treat it as a chord.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1 << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0 << true;
    }
    void keysPressIt()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        QFETCH(bool, passedOn);
        auto* button = place(new AppIconButton(AppIconGlyph::Close, 20));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(button, &AppIconButton::clicked);
        // The events are built here instead of through QTest::keyClick because the test has to
        // read the accepted flag afterwards. Qt offers an ignored key to each parent up to the
        // window, and as the window is a plain QWidget that ignores it too, the flag ends up false
        // only when nothing took the key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(button, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(button, &release);
        // Press and release have both been sent by now, so the count holds whichever of the two
        // triggers the click, and would show 2 if both did.
        QCOMPARE(clicked.count(), presses);
        QCOMPARE(!press.isAccepted(), passedOn);
    }
};

// Covers the text field: what each variant is made of, its suffix button, focus, the supporting
// text and its height.
class AppTextFieldTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // Each row is given the folder icon, yet the search variant is expected to keep its own
    // magnifier, so a variant's icon wins over the one set. Only password and search have a suffix
    // button.
    void variants_data()
    {
        QTest::addColumn<AppTextFieldVariant>("variant");
        QTest::addColumn<bool>("multiline");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("suffix");
        QTest::addColumn<AppIconGlyph>("prefix");
        QTest::newRow("text") << AppTextFieldVariant::Text << false << false << false << AppIconGlyph::Folder;
        QTest::newRow("email") << AppTextFieldVariant::Email << false << false << false << AppIconGlyph::Folder;
        QTest::newRow("password") << AppTextFieldVariant::Password << false << true << true << AppIconGlyph::Folder;
        QTest::newRow("search") << AppTextFieldVariant::Search << false << false << true << AppIconGlyph::Search;
        QTest::newRow("multiline") << AppTextFieldVariant::Multiline << true << false << false << AppIconGlyph::Folder;
    }
    void variants()
    {
        QFETCH(AppTextFieldVariant, variant);
        QFETCH(bool, multiline);
        QFETCH(bool, hidden);
        QFETCH(bool, suffix);
        QFETCH(AppIconGlyph, prefix);
        auto* field = place(new AppTextField(variant));
        field->setPrefixIcon(AppIconGlyph::Folder);
        QCOMPARE(field->findChild<QPlainTextEdit*>() != nullptr, multiline);
        QCOMPARE(field->isTextHidden(), hidden);
        QCOMPARE(field->suffixButton() != nullptr, suffix);
        QCOMPARE(field->effectivePrefixIcon(), prefix);
        // The multiline variant edits in a QPlainTextEdit and has no line edit, so there is no
        // echo mode to check for it.
        if (field->lineEdit())
            QCOMPARE(field->lineEdit()->echoMode(), hidden ? QLineEdit::Password : QLineEdit::Normal);
    }

    // The clear button exists from the start in a search field but shows only while there is text.
    // Emptying the field through it must notify listeners once, with the empty text, and hide the
    // button again.
    void searchClearButton()
    {
        auto* field = place(new AppTextField(AppTextFieldVariant::Search));
        field->resize(300, field->sizeHint().height());
        QVERIFY(field->suffixButton()->isHidden());
        QSignalSpy changes(field, &AppTextField::textChanged);
        field->setText(QStringLiteral("facture"));
        QVERIFY(!field->suffixButton()->isHidden());
        QCOMPARE(field->suffixButton()->toolTip(), QStringLiteral("Effacer"));
        // Drops what setText above may have recorded, so that the count below is of the click
        // alone.
        changes.clear();
        QTest::mouseClick(field->suffixButton(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toString(), QString());
        QVERIFY(field->suffixButton()->isHidden());
    }

    // The icon tells the present state and the tooltip tells what a click would do. While the text
    // is hidden they are VisibilityOff and the offer to show it; after the click they are
    // Visibility and the offer to hide it.
    void passwordToggle()
    {
        auto* field = place(new AppTextField(AppTextFieldVariant::Password));
        field->setText(QStringLiteral("secret"));
        QCOMPARE(field->suffixButton()->toolTip(), QStringLiteral("Afficher le mot de passe"));
        QCOMPARE(field->suffixButton()->glyph(), AppIconGlyph::VisibilityOff);
        // Asks the line edit's own style, passing the widget itself, since a style may answer
        // differently for each widget. The expected value is the Unicode bullet, U+2022.
        QCOMPARE(
            field->lineEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field->lineEdit()),
            0x2022);
        QTest::mouseClick(field->suffixButton(), Qt::LeftButton);
        QVERIFY(!field->isTextHidden());
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->suffixButton()->toolTip(), QStringLiteral("Masquer"));
        QCOMPARE(field->suffixButton()->glyph(), AppIconGlyph::Visibility);
    }

    // A press anywhere in the outlined box, the icon and the padding around the editor
    // included, puts the caret in the field.
    void pressOnTheBoxFocusesTheEditor()
    {
        auto* field = place(new AppTextField(AppTextFieldVariant::Email));
        field->setLabel(QStringLiteral("Email"));
        QSignalSpy taps(field, &AppTextField::tapped);
        const QRect editor = field->lineEdit()->geometry();
        QVERIFY(!field->lineEdit()->hasFocus());
        // The first click lands 8 pixels from the left edge, level with the editor's middle; the
        // second lands 4 pixels below the editor. Both go to the field itself, which has to pass
        // the focus on.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, editor.center().y()));
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        QCOMPARE(taps.count(), 1);
        // Without giving up the focus first, the second click would prove nothing, as the editor
        // would still hold it from the first.
        field->lineEdit()->clearFocus();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(editor.center().x(), editor.bottom() + 4));
        QTRY_VERIFY(field->lineEdit()->hasFocus());
    }

    // Help and error share one label. An error covers the help text without erasing it, so
    // clearing the error brings the help back with no need to set it again.
    void supportingTextAndSubmit()
    {
        auto* field = place(new AppTextField(AppTextFieldVariant::Email));
        QVERIFY(field->findChild<QLabel*>("supportingText")->isHidden());
        field->setHelpText(QStringLiteral("Aide"));
        QCOMPARE(field->findChild<QLabel*>("supportingText")->text(), QStringLiteral("Aide"));
        field->setErrorText(QStringLiteral("Adresse invalide"));
        QCOMPARE(field->findChild<QLabel*>("supportingText")->text(), QStringLiteral("Adresse invalide"));
        field->setErrorText(QString());
        QCOMPARE(field->findChild<QLabel*>("supportingText")->text(), QStringLiteral("Aide"));

        QSignalSpy submitted(field, &AppTextField::submitted);
        field->setText(QStringLiteral("a@b.c"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.first().first().toString(), QStringLiteral("a@b.c"));
        // The limit is set last because QLineEdit cuts text that is too long: the five characters
        // typed above would be down to three.
        field->setMaxLength(3);
        QCOMPARE(field->lineEdit()->maxLength(), 3);
    }

    // A long help text wraps to the width the layout gives the field, so a wide field
    // keeps no empty band below it.
    void wrappedHelpTextFollowsTheWidth()
    {
        auto* column = new QVBoxLayout(m_window.get());
        auto* field = new AppTextField(AppTextFieldVariant::Password);
        field->setHelpText(QStringLiteral("Au moins 8 caractères, dont une majuscule, un chiffre et un caractère "
                                          "spécial, et rien d'autre à signaler ici."));
        auto* next = new AppTextField(AppTextFieldVariant::Password);
        column->addWidget(field);
        column->addWidget(next);
        column->addStretch(1);
        m_window->resize(800, 700);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Applies the layout at once, so the heights read below belong to the new width.
        column->activate();
        QVERIFY(field->hasHeightForWidth());
        QCOMPARE(field->height(), field->heightForWidth(field->width()));
        // At 120 pixels the same text needs more lines. This confirms that the height really
        // depends on the width, without which the equality above could hold for a fixed height
        // too.
        QVERIFY(field->heightForWidth(field->width()) < field->heightForWidth(120));
        auto* help = field->findChild<QLabel*>("supportingText");
        // The help label's geometry is relative to the field, so the field's own y is added. With
        // the field at 10, the label's bottom at 80 inside it and the next field at 100, the gap
        // is 100 - 90 = 10, under the 24 allowed.
        QVERIFY(next->y() - (field->y() + help->geometry().bottom()) < 24);
    }

    // Follows the size hint as lines are added. The empty field gives the lowest height, four
    // lines give more, and eight give the cap; ten lines must then give the same as eight.
    void multilineGrowsFromThreeToFiveLines()
    {
        auto* field = place(new AppTextField(AppTextFieldVariant::Multiline));
        field->resize(300, field->sizeHint().height());
        const int three = field->sizeHint().height();
        field->setText(QStringLiteral("1\n2\n3\n4"));
        const int four = field->sizeHint().height();
        field->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        const int capped = field->sizeHint().height();
        QVERIFY(four > three);
        QVERIFY(capped > four);
        field->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
        QCOMPARE(field->sizeHint().height(), capped);
    }
};

// Covers the avatar: initials and colours worked out from the name, sizes, and above all when a
// picture may replace the initials.
class AppAvatarTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // The initials are the upper-cased first characters of the first and last words, so a middle
    // name is skipped and a single word gives one letter. Any run of white space separates words,
    // and a blank name gives nothing.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << QStringLiteral("léa martin") << QStringLiteral("LM");
        QTest::newRow("three words") << QStringLiteral("Jean Pierre Moreau") << QStringLiteral("JM");
        QTest::newRow("one word, padded") << QStringLiteral("  inès  ") << QStringLiteral("I");
        QTest::newRow("tabs and runs") << QStringLiteral("anne\t\t  b") << QStringLiteral("AB");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        QTest::newRow("empty") << QString() << QString();
        // A character here means what the reader sees, not one QChar. The accent is a code point
        // of its own after the e, and the emoji in the next row takes two QChars; keeping only the
        // first QChar would lose the accent or leave half an emoji.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301lodie") << QStringLiteral("E\u0301");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 smile") << QStringLiteral("\U0001F600S");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(AppAvatar::initials(name), initials);
    }

    void colours()
    {
        const ColorScheme c = scheme();
        // A name of spaces alone gets the neutral surface colour instead of one from the palette.
        QCOMPARE(AppAvatar::backgroundFor(QStringLiteral("  "), c), c.surfaceContainerHighest);
        // "Ab": lower-cased "ab" = 97 + 98 = 195; 195 % 8 = 3 -> the fourth colour.
        QCOMPARE(AppAvatar::backgroundFor(QStringLiteral("Ab"), c).rgba(), 0xFF2E7D32u);
        // The name is not trimmed: a trailing tab counts (195 + 9 = 204; 204 % 8 = 4).
        QCOMPARE(AppAvatar::backgroundFor(QStringLiteral("Ab\t"), c).rgba(), 0xFFEF6C00u);
        // On a light background the initials are black at 87 % opacity, an alpha of 222 once
        // 221.85 is rounded; on the strong blue below they are plain white.
        QCOMPARE(AppAvatar::foregroundOn(QColor(Qt::white)), QColor(0, 0, 0, qRound(0.87 * 255)));
        QCOMPARE(AppAvatar::foregroundOn(QColor::fromRgba(0xFF0C60F7)), QColor(Qt::white));
    }

    // The text size is not a fixed share of the diameter: 11 for 24 but 12 for 32. Each size
    // therefore needs its own pair.
    void sizes_data()
    {
        QTest::addColumn<AppAvatarSize>("size");
        QTest::addColumn<int>("diameter");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("xs") << AppAvatarSize::Xs << 24 << 11;
        QTest::newRow("sm") << AppAvatarSize::Sm << 32 << 12;
        QTest::newRow("md") << AppAvatarSize::Md << 40 << 16;
        QTest::newRow("lg") << AppAvatarSize::Lg << 56 << 22;
        QTest::newRow("xl") << AppAvatarSize::Xl << 80 << 32;
    }
    void sizes()
    {
        QFETCH(AppAvatarSize, size);
        QFETCH(int, diameter);
        QFETCH(int, fontSize);
        auto* avatar = place(new AppAvatar(QStringLiteral("Léa Martin"), size));
        QCOMPARE(avatar->size(), QSize(diameter, diameter));
        QCOMPARE(AppAvatar::initialsPixelSize(size), fontSize);
    }

    void failedImageKeepsInitials()
    {
        auto* avatar = place(new AppAvatar(QStringLiteral("Léa Martin")));
        avatar->setImageAddress(QStringLiteral("/nonexistent/avatar.png"));
        QVERIFY(!avatar->hasImage());

        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // This loader calls done before it returns, so the picture can be checked right after the
        // address is set. The picture is captured by value because the avatar keeps the loader
        // after this function's locals are gone.
        avatar->setImageLoader(
            [picture](const QString&, QObject*, std::function<void(QImage)> done) { done(picture); });
        avatar->setImageAddress(QStringLiteral("https://example.invalid/a.png"));
        QVERIFY(avatar->hasImage());
        QSignalSpy taps(avatar, &AppAvatar::clicked);
        QTest::mouseClick(avatar, Qt::LeftButton);
        QCOMPARE(taps.count(), 0); // not interactive yet
        avatar->setInteractive(true);
        QTest::mouseClick(avatar, Qt::LeftButton);
        QCOMPARE(taps.count(), 1);
    }

    // An address comes from the service: with no loader installed, a picture that exists
    // on disk at that path, as a file address, or where an https address reads as a
    // relative path, is never shown.
    void aServerAddressIsNeverReadFromDisk_data()
    {
        // The marker %1 stands for the temporary folder, whose path is known only once the test
        // runs.
        QTest::addColumn<QString>("address");
        QTest::newRow("absolute path") << "%1/cdn.korvane.com/a.png";
        QTest::newRow("file address") << "file://%1/cdn.korvane.com/a.png";
        QTest::newRow("https read as a relative path") << "https://cdn.korvane.com/a.png";
    }
    void aServerAddressIsNeverReadFromDisk()
    {
        QFETCH(QString, address);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Puts a real picture at both places a careless read could find. The second folder is
        // named with a single slash because a file system treats the two slashes of an https
        // address, read as a path, as one.
        for (const QString& at : { folder.filePath(QStringLiteral("cdn.korvane.com")),
                 folder.filePath(QStringLiteral("https:/cdn.korvane.com")) }) {
            QVERIFY(QDir().mkpath(at));
            QVERIFY(picture.save(at + QStringLiteral("/a.png")));
        }
        const QString before = QDir::currentPath();
        // Relative paths start from the current directory, so it is moved to the folder that holds
        // the pictures. It is put back before the final check, because a failing QVERIFY returns
        // at once and later tests would then run inside a folder that no longer exists.
        QDir::setCurrent(folder.path());
        auto* avatar = place(new AppAvatar(QStringLiteral("Léa Martin")));
        avatar->setImageAddress(address.contains(QLatin1String("%1")) ? address.arg(folder.path()) : address);
        QCoreApplication::processEvents();
        QDir::setCurrent(before);
        QVERIFY(!avatar->hasImage());
    }

    // A load that ends after its avatar moved to another address, or was deleted, shows
    // nothing: the newer address keeps its initials.
    void lateImageIsDropped_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("newer address") << false;
        QTest::newRow("avatar deleted") << true;
    }
    void lateImageIsDropped()
    {
        QFETCH(bool, deleted);
        QPointer<AppAvatar> avatar = place(new AppAvatar(QStringLiteral("Léa Martin")));
        QList<std::function<void(QImage)>> pending;
        // Keeps each callback instead of calling it, which lets the test decide when a load ends.
        // The QPointer above becomes null by itself when the avatar is deleted.
        avatar->setImageLoader(
            [&pending](const QString&, QObject*, std::function<void(QImage)> done) { pending.append(std::move(done)); });
        avatar->setImageAddress(QStringLiteral("https://example.invalid/old.png"));
        if (deleted)
            delete avatar.data();
        else
            avatar->setImageAddress(QStringLiteral("https://example.invalid/new.png"));

        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The first callback belongs to the old address. In one row the avatar has since moved on
        // and must ignore the picture; in the other it is gone, and the callback must notice that
        // rather than reach for a deleted object.
        pending.first()(picture);
        QCOMPARE(avatar.isNull(), deleted);
        if (!deleted)
            QVERIFY(!avatar->hasImage());
    }
};

// Covers the modal dialog: the answer each way out gives, where the keyboard starts, and which
// action a key presses.
class AppDialogTest : public ControlsFixture {
    Q_OBJECT
private:
    // Queues steps to run on the next turn of the event loop. Tests that use runTask get control
    // back only with the dialog's answer, so whatever produces that answer has to be queued
    // beforehand.
    static void later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

    // Finds the dialog by type anywhere under the window, or returns null when there is none. It
    // is meant for tests in which runTask, and not the test, holds the dialog.
    AppDialog* openDialog() const { return m_window->findChild<AppDialog*>(); }

private Q_SLOTS:
    void destructiveConfirmOutcomes_data()
    {
        QTest::addColumn<int>("how"); // 0 outside click, 1 cancel, 2 confirm, 3 escape
        QTest::addColumn<int>("expected"); // -1 none, 0 false, 1 true
        QTest::newRow("click outside") << 0 << -1;
        QTest::newRow("cancel") << 1 << 0;
        QTest::newRow("confirm") << 2 << 1;
        QTest::newRow("escape") << 3 << -1;
    }
    void destructiveConfirmOutcomes()
    {
        QFETCH(int, how);
        QFETCH(int, expected);
        QWidget* window = m_window.get();
        later([this, how, window] {
            AppDialog* dialog = openDialog();
            QVERIFY(dialog);
            // The dialog covers the whole window and the card sits within it, which is why the
            // click at (5, 5) below counts as outside the card while still reaching the dialog.
            QCOMPARE(dialog->geometry(), window->rect());
            QCOMPARE(dialog->actions().size(), 2);
            // The actions come in the order they are shown, cancel first and confirm second, and
            // the test relies on these positions.
            auto* cancel = qobject_cast<AppButton*>(dialog->actions().at(0));
            auto* confirm = qobject_cast<AppButton*>(dialog->actions().at(1));
            QCOMPARE(cancel->label(), QStringLiteral("Annuler"));
            QCOMPARE(cancel->variant(), AppButtonVariant::Text);
            QCOMPARE(confirm->label(), QStringLiteral("Supprimer"));
            QCOMPARE(confirm->variant(), AppButtonVariant::Destructive);
            QVERIFY(dialog->findChild<QLabel*>("dialogIcon"));
            switch (how) {
            case 0:
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
                break;
            case 1:
                QTest::mouseClick(cancel, Qt::LeftButton);
                break;
            case 2:
                QTest::mouseClick(confirm, Qt::LeftButton);
                break;
            default:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            }
        });
        const std::optional<bool> result = test::runTask(AppDialog::destructiveConfirm(m_window.get(),
            QStringLiteral("Supprimer ?"), QStringLiteral("<b>Irréversible</b>"), QStringLiteral("Supprimer")));
        // There are three outcomes: no value when the user leaves without choosing, false for
        // cancel, true for confirm. The condition below tests whether there is an answer, not what
        // the answer is.
        QCOMPARE(result.has_value(), expected >= 0);
        if (result)
            QCOMPARE(*result ? 1 : 0, expected);
    }

    // The starting action is normally the last one, but a destructive dialog starts on the one
    // that does no harm, and a hidden action is passed over for the one before it.
    void keyboardStartsOnTheSafeVisibleAction_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("lastHidden");
        QTest::addColumn<QString>("expected");
        QTest::newRow("confirmation: the way out") << false << false << QStringLiteral("OK");
        QTest::newRow("destructive: Annuler, not the confirm") << true << false << QStringLiteral("Annuler");
        QTest::newRow("hidden last action skipped") << false << true << QStringLiteral("Annuler");
    }
    void keyboardStartsOnTheSafeVisibleAction()
    {
        QFETCH(bool, destructive);
        QFETCH(bool, lastHidden);
        QFETCH(QString, expected);
        m_window->activateWindow();
        AppDialog* dialog = AppDialog::open(
            m_window.get(), QStringLiteral("Titre"), new QLabel(QStringLiteral("Corps")),
            [destructive, lastHidden](AppDialog*) {
                auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
                auto* ok = new AppButton(destructive ? QStringLiteral("Supprimer") : QStringLiteral("OK"),
                    destructive ? AppButtonVariant::Destructive : AppButtonVariant::Primary);
                // Hidden explicitly before the dialog receives it, so Qt keeps it hidden when the
                // dialog and its other children are shown.
                if (lastHidden)
                    ok->hide();
                return QList<QWidget*> { cancel, ok };
            },
            destructive ? AppDialogVariant::Destructive : AppDialogVariant::Standard);
        // Asks the window rather than the application: a window remembers which of its children
        // has the focus even while it is not active, so there is no need to wait for activation
        // here.
        auto* focused = qobject_cast<AppButton*>(m_window->focusWidget());
        QVERIFY(focused);
        QVERIFY(dialog->isAncestorOf(focused));
        QCOMPARE(focused->label(), expected);
        dialog->done(QVariant(false));
    }

    void clickInsideCardDoesNotClose()
    {
        AppDialog* dialog = AppDialog::open(
            m_window.get(), QStringLiteral("Titre"), new QLabel(QStringLiteral("Corps")), [](AppDialog* d) {
                auto* ok = new AppButton(QStringLiteral("OK"), AppButtonVariant::Primary);
                // The dialog is the context of the connection, so the connection ends with it and
                // the captured pointer is not used after its deletion.
                QObject::connect(ok, &AppButton::clicked, d, [d] { d->done(QStringLiteral("ok")); });
                return QList<QWidget*> { ok };
            });
        QSignalSpy finished(dialog, &AppDialog::finished);
        auto* card = dialog->findChild<QWidget*>("dialogCard");
        QVERIFY(!dialog->findChild<QLabel*>("dialogIcon")); // the plain variant has no icon
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->textFormat(), Qt::PlainText);
        const auto* message = card->findChild<QLabel*>();
        QVERIFY(message);
        QTest::mouseClick(qobject_cast<AppButton*>(dialog->actions().first()), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // The answer is wrapped twice: the spy stores the signal's argument in a QVariant, which
        // holds an optional that in turn holds the QVariant given to done().
        QCOMPARE(finished.first().first().value<std::optional<QVariant>>().value().toString(), QStringLiteral("ok"));
    }

    // Destroys the window while the question is still open. The task must then finish with no
    // value instead of waiting for good. The window's pointer is passed to the dialog before the
    // queued reset gets to run.
    void closingTheWindowAnswersNoValue()
    {
        later([this] { m_window.reset(); });
        const std::optional<bool> result = test::runTask(AppDialog::destructiveConfirm(
            m_window.get(), QStringLiteral("Supprimer ?"), QStringLiteral("Message"), QStringLiteral("Supprimer")));
        QVERIFY(!result.has_value());
    }

    // Escape and a click outside close the dialog at once with no result, whatever its
    // fields hold: no question stands between the user and the way out.
    void escapeAndAClickOutsideCloseWithoutResult_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("byEscape");
        for (const bool byEscape : { true, false }) {
            const QString way = byEscape ? QStringLiteral("Escape") : QStringLiteral("click outside");
            QTest::newRow(qPrintable(way + QStringLiteral(", nothing typed"))) << "none" << byEscape;
            QTest::newRow(qPrintable(way + QStringLiteral(", typed into a field"))) << "typed" << byEscape;
            QTest::newRow(qPrintable(way + QStringLiteral(", prefilled then edited"))) << "edited" << byEscape;
            QTest::newRow(qPrintable(way + QStringLiteral(", typed into a text area"))) << "area" << byEscape;
        }
    }
    void escapeAndAClickOutsideCloseWithoutResult()
    {
        QFETCH(QString, setup);
        QFETCH(bool, byEscape);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* line = new QLineEdit(content);
        auto* area = new QPlainTextEdit(content);
        column->addWidget(line);
        column->addWidget(area);
        // Filled in before the dialog opens, so this is the value it opens with, and the keys
        // typed later count as an edit of it.
        if (setup == QLatin1String("edited"))
            line->setText(QStringLiteral("Rapport.pdf"));
        QPointer<AppDialog> dialog = AppDialog::open(m_window.get(), QStringLiteral("Renommer"), content, {});
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        if (setup == QLatin1String("typed") || setup == QLatin1String("edited"))
            QTest::keyClicks(line, QStringLiteral("Notes"));
        QWidget* typedInto = line;
        if (setup == QLatin1String("area")) {
            QTest::keyClicks(area, QStringLiteral("Une note"));
            typedInto = area;
        }
        QSignalSpy finished(dialog.data(), &AppDialog::finished);
        if (byEscape)
            QTest::keyClick(typedInto, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(2, 2));

        // Checked before any event is processed: the dialog has to finish during the key press or
        // click itself, and only once.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().first().value<std::optional<QVariant>>().has_value());
        QCoreApplication::processEvents();
        // Another visible dialog here would be a question about unsaved input. The closed one is
        // excepted, as it may still exist for a moment; the wait below confirms that it does get
        // deleted.
        for (const AppDialog* open : m_window->findChildren<AppDialog*>())
            QVERIFY2(!open->isVisible() || open == dialog, qPrintable(open->accessibleName()));
        QTRY_VERIFY(!dialog);
    }

    // Enter and Space press the focused button, whatever its kind; Enter in a single-line
    // field presses the dialog's primary action, unless the field does something of its
    // own with it (then only that runs, never both), and never a destructive action.
    void keysPressTheRightAction_data()
    {
        // Each row names the widget holding the focus, the key, a change to the setup, the button
        // expected to be pressed, and how often the field's own handler runs. An empty name means
        // no button at all.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("submits");
        QTest::newRow("Return on primary") << "primary" << int(Qt::Key_Return) << "" << "primary" << 0;
        QTest::newRow("keypad Enter on primary") << "primary" << int(Qt::Key_Enter) << "" << "primary" << 0;
        QTest::newRow("Space on primary") << "primary" << int(Qt::Key_Space) << "" << "primary" << 0;
        QTest::newRow("Return on secondary") << "secondary" << int(Qt::Key_Return) << "" << "secondary" << 0;
        QTest::newRow("Space on secondary") << "secondary" << int(Qt::Key_Space) << "" << "secondary" << 0;
        QTest::newRow("Return on destructive") << "destructive" << int(Qt::Key_Return) << "" << "destructive" << 0;
        QTest::newRow("keypad Enter on destructive") << "destructive" << int(Qt::Key_Enter) << "" << "destructive" << 0;
        QTest::newRow("Return on text") << "text" << int(Qt::Key_Return) << "" << "text" << 0;
        QTest::newRow("Return on a loading primary") << "primary" << int(Qt::Key_Return) << "loading" << "" << 0;
        QTest::newRow("Return in a field") << "field" << int(Qt::Key_Return) << "" << "primary" << 0;
        QTest::newRow("keypad Enter in a field") << "field" << int(Qt::Key_Enter) << "" << "primary" << 0;
        QTest::newRow("Return in a field, primary loading") << "field" << int(Qt::Key_Return) << "loading" << "" << 0;
        QTest::newRow("Return in a field that submits") << "field" << int(Qt::Key_Return) << "submitted" << "" << 1;
        QTest::newRow("Return in a field whose editor submits")
            << "field" << int(Qt::Key_Return) << "returnPressed" << "" << 1;
        QTest::newRow("Return in a field, only a destructive action")
            << "field" << int(Qt::Key_Return) << "noPrimary" << "" << 0;
        QTest::newRow("Return in a text area") << "area" << int(Qt::Key_Return) << "" << "" << 0;
    }
    void keysPressTheRightAction()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, setup);
        QFETCH(QString, pressed);
        QFETCH(int, submits);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* field = new AppTextField;
        auto* area = new AppTextField(AppTextFieldVariant::Multiline);
        column->addWidget(field);
        column->addWidget(area);
        int submitted = 0;
        // Connecting a handler is all that sets these rows apart from a plain Return in a field.
        // The dialog must give way to it, whether it listens to the field or to the line edit
        // inside.
        if (setup == QLatin1String("submitted"))
            connect(field, &AppTextField::submitted, this, [&submitted] { ++submitted; });
        if (setup == QLatin1String("returnPressed"))
            connect(field->lineEdit(), &QLineEdit::returnPressed, this, [&submitted] { ++submitted; });
        QStringList presses;
        QHash<QString, AppButton*> buttons;
        const bool withPrimary = setup != QLatin1String("noPrimary");
        AppDialog* dialog = AppDialog::open(m_window.get(), QStringLiteral("Nouveau dossier"), content,
            [&presses, &buttons, withPrimary](AppDialog*) {
                QList<QWidget*> row;
                // The name serves as the label, as the key in the buttons table and as the entry
                // recorded on a press. The list and the table are captured by reference and must
                // outlive the dialog, which is dismissed at the end of the test.
                const auto add = [&](const QString& name, AppButtonVariant variant) {
                    auto* button = new AppButton(name, variant);
                    QObject::connect(button, &AppButton::clicked, button, [&presses, name] { presses.append(name); });
                    buttons.insert(name, button);
                    row.append(button);
                };
                add(QStringLiteral("text"), AppButtonVariant::Text);
                add(QStringLiteral("secondary"), AppButtonVariant::Secondary);
                add(QStringLiteral("destructive"), AppButtonVariant::Destructive);
                // Without a primary action the destructive one is still there, and Return in the
                // field must not fall back to it.
                if (withPrimary)
                    add(QStringLiteral("primary"), AppButtonVariant::Primary);
                return row;
            });
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        if (setup == QLatin1String("loading"))
            buttons.value(QStringLiteral("primary"))->setLoading(true);
        QWidget* target = focus == QLatin1String("field") ? field->editor()
            : focus == QLatin1String("area")            ? area->editor()
                                                        : static_cast<QWidget*>(buttons.value(focus));
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key));
        // Comparing the whole list, not just its last entry, also catches a key that presses two
        // buttons or the same one twice.
        QCOMPARE(presses, pressed.isEmpty() ? QStringList() : QStringList { pressed });
        QCOMPARE(submitted, submits);
        if (focus == QLatin1String("area"))
            QCOMPARE(area->text(), QStringLiteral("\n")); // the text area keeps its new line
        dialog->dismiss();
    }

    // Titles and messages can contain names chosen by users. A QLabel left to guess would render
    // text that looks like markup, so both labels must be set to plain text.
    void messageIsPlainText()
    {
        AppDialog* dialog = AppDialog::openDestructiveConfirm(
            m_window.get(), QStringLiteral("<i>Titre</i>"), QStringLiteral("<img src=x>"), QStringLiteral("OK"));
        const auto* message
            = dialog->findChild<QWidget*>("dialogCard")->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        QVERIFY(message);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->textFormat(), Qt::PlainText);
        dialog->dismiss();
    }
};

// Covers the label that cuts long text to a given number of lines.
class LineClampLabelTest : public ControlsFixture {
    Q_OBJECT
private Q_SLOTS:
    // Cut at any width, the last line keeps whole what it shows, its "…" right after the
    // last character kept (never after a space), the whole text in the tooltip.
    void theCutLineEndsOnItsLastCharacter()
    {
        // Eight copies of the sentence, less the last space, make 247 characters, enough to
        // overflow two lines even at the widest setting tried.
        const QString text = QStringLiteral("le rapport a été lu par Jeanne ").repeated(8).trimmed();
        auto* label = new LineClampLabel(2, m_window.get());
        label->setFullText(text);
        label->show();
        // Steps of 3 from 60 to 399 give 114 widths, so the cut falls at many places, after a
        // letter as well as next to a space.
        for (int width = 60; width <= 400; width += 3) {
            label->setFixedWidth(width);
            QCoreApplication::processEvents();
            // The label puts its own line breaks into the text it shows, so the lines can be
            // counted by splitting on them.
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            QVERIFY2(lines.size() <= 2, qPrintable(label->text()));
            const QString last = lines.last();
            QVERIFY2(last.endsWith(QChar(0x2026)), qPrintable(last));
            // Takes off the ellipsis and looks at what comes before it: there must be something,
            // and it must not end in a space.
            QVERIFY2(!last.chopped(1).isEmpty() && !last.chopped(1).back().isSpace(), qPrintable(last));
        }
        // However short the visible text, assistive tools still receive all of it.
        QCOMPARE(label->accessibleName(), text);
    }
};

// Names each concrete test class; ControlsFixture is absent because it has no tests of its own.
// The moc file has to be included after the classes, since they use Q_OBJECT inside a source file
// and their generated code needs the full definitions.
KORVANE_TEST(AppButtonTest)
KORVANE_TEST(AppCardTest)
KORVANE_TEST(AppListTileTest)
KORVANE_TEST(AppIconButtonTest)
KORVANE_TEST(AppTextFieldTest)
KORVANE_TEST(AppAvatarTest)
KORVANE_TEST(AppDialogTest)
KORVANE_TEST(LineClampLabelTest)

#include "controls_test.moc"
