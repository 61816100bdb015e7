/*
 * Checks the widgets that tell a user about waiting, emptiness and failure, then checks that a
 * change of theme reaches widgets already built. The first class fixes reduced motion and the
 * light theme once, and its tests read sizes, texts, visibility and rendered pixels. The second
 * class switches themes itself and puts the light one back at the end, because the theme is
 * applied to the application object that every test in the process shares. Most checks run
 * straight after the call they examine, without an event loop in between, so the widgets have to
 * react at once.
 */
#include "design_system/controls/app_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/error_state_view.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/feedback/skeleton_file_grid.h"
#include "design_system/feedback/skeleton_file_list.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_style_sheet.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace korvane;

namespace {
// The shape of the error presentation screens hand to the view.
struct SamplePresentation {
    // The view is handed this type though it is declared here alone, so it can rely on nothing but
    // the shape: renaming a member breaks the call to setPresentation.
    QString title;
    QString detail;
    // An absent value means there is nothing to show: no label for the button, or no reference
    // line.
    std::optional<QString> actionLabel;
    std::optional<QString> correlationId;
};
QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(root))
            texts.append(button->text());
    }
    return texts;
}

} // namespace

// Tests for empty, error, skeleton and progress widgets. Each test builds its own widgets on the
// stack; the shared state is what initTestCase sets.
class FeedbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test. The ring tests below still expect the ring to report
        // that it spins with reduced motion on.
        Motion::setReduced(true);
        ThemeApplier::apply(*qApp, AppTheme::light());
    }

    void emptyStateShowsOnlyWhatIsGiven()
    {
        EmptyState bare(AppIconGlyph::Inbox, QStringLiteral("Aucun fichier"));
        const auto* icon = bare.findChild<QLabel*>("emptyIcon");
        QVERIFY(icon);
        QCOMPARE(bare.findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("Aucun fichier"));
        // Without a subtitle the label is not created at all, as opposed to created and hidden, so
        // a lookup by name gives null.
        QVERIFY(!bare.findChild<QLabel*>("emptySubtitle"));
        QVERIFY(bare.findChildren<QAbstractButton*>().isEmpty());
        // The widget has not been shown, so this size has to come from construction and not from a
        // layout pass.
        QCOMPARE(icon->size(), QSize(64, 64));

        auto* action = new AppButton(QStringLiteral("Importer"), AppButtonVariant::Primary);
        EmptyState full(
            AppIconGlyph::Inbox, QStringLiteral("Vide"), QStringLiteral("<b>Glissez</b> des fichiers"), action);
        const auto* subtitle = full.findChild<QLabel*>("emptySubtitle");
        QCOMPARE(subtitle->text(), QStringLiteral("<b>Glissez</b> des fichiers"));
        QCOMPARE(subtitle->textFormat(), Qt::PlainText);
        // The button was created without a parent; being a descendant now, it is deleted together
        // with the empty state and must not be deleted by the caller.
        QVERIFY(full.isAncestorOf(action));
    }

    void errorStateView_data()
    {
        QTest::addColumn<bool>("withRetry");
        QTest::addColumn<QString>("actionLabel");
        QTest::addColumn<QString>("correlationId");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<QString>("reference");
        // The rows cover both conditions of the button: it appears when a retry is offered and a
        // label is given, and either one alone leaves it hidden. The reference line depends on the
        // id alone.
        QTest::newRow("retry and label, id") << true << "Réessayer"
                                             << "abc-123" << true << "Reference : abc-123";
        QTest::newRow("retry without label") << true << ""
                                             << "abc-123" << false << "Reference : abc-123";
        QTest::newRow("label without retry") << false << "Réessayer"
                                             << "" << false << "";
        QTest::newRow("nothing") << false << ""
                                 << "" << false << "";
    }
    void errorStateView()
    {
        QFETCH(bool, withRetry);
        QFETCH(QString, actionLabel);
        QFETCH(QString, correlationId);
        QFETCH(bool, buttonShown);
        QFETCH(QString, reference);
        ErrorStateView view;
        // The data table holds plain strings, so an empty cell stands for a value that is absent:
        // "" becomes nullopt, "abc-123" is passed on.
        const auto optional = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        view.setPresentation(SamplePresentation { QStringLiteral("Élément introuvable."),
            QStringLiteral("détail caché"), optional(actionLabel), optional(correlationId) });
        QSignalSpy retries(&view, &ErrorStateView::retryRequested);
        // Set after the presentation, so the view has to work out the button again from the label
        // it already holds.
        view.setRetryOffered(withRetry);
        // Needed for the isVisible() checks: children of a view that is not shown all read as
        // invisible.
        view.show();
        // Unlike the empty state's subtitle, the button and the reference label must exist even
        // when unused, since both are dereferenced in every row and expected to be merely hidden.
        auto* retry = view.findChild<QPushButton*>();
        const auto* referenceLabel = view.findChild<QLabel*>("errorReference");
        QCOMPARE(view.findChild<QLabel*>("errorTitle")->text(), QStringLiteral("Élément introuvable."));
        QCOMPARE(retry->isVisible(), buttonShown);
        QCOMPARE(referenceLabel->isVisible(), !reference.isEmpty());
        // A hidden reference must also be blank, so no earlier id can linger in it.
        QCOMPARE(referenceLabel->text(), reference);
        // The detail is never shown.
        for (const QLabel* label : view.findChildren<QLabel*>())
            QVERIFY(!label->text().contains(QStringLiteral("détail")));
        if (buttonShown) {
            QCOMPARE(retry->text(), actionLabel);
            QTest::mouseClick(retry, Qt::LeftButton);
            QCOMPARE(retries.count(), 1);
        }
    }

    // Under "Aucune organisation active", someone who belongs to none is told how to join
    // one rather than to select one; a listing that failed can be asked again.
    void skeletonShapes()
    {
        // No width given means the bar stretches with its layout, hence the Expanding policy; the
        // height stays fixed and the radius falls back to 6.
        Skeleton bar(std::nullopt, 14);
        QCOMPARE(bar.cornerRadius(), 6.0);
        QCOMPARE(bar.height(), 14);
        QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        Skeleton rounded(60, 10, 3.0);
        QCOMPARE(rounded.cornerRadius(), 3.0);
        QCOMPARE(rounded.size(), QSize(60, 10));
        // A circle has no use for a corner radius, so the 9.0 passed here is ignored and reported
        // as 0.
        Skeleton circle(56, 56, 9.0, SkeletonShape::Circle);
        QCOMPARE(circle.cornerRadius(), 0.0);

        const ColorScheme c = AppTheme::light().colors();
        // The two ends of the pulse: 0 gives the highest container colour, 1 the high one.
        QCOMPARE(Skeleton::fillColor(c, 0.0), c.surfaceContainerHighest);
        QCOMPARE(Skeleton::fillColor(c, 1.0), c.surfaceContainerHigh);
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("300 raised to 2") << 300 << 2;
        QTest::newRow("339") << 339 << 2;
        QTest::newRow("510") << 510 << 3;
        // Worked through: 1000 less two margins of 16 and four gaps of 12 leaves 920, so five
        // cards of 184. At 300, two columns leave 256, or 128 each.
        QTest::newRow("1000") << 1000 << 5;
        QTest::newRow("2000 capped at 8") << 2000 << 8;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(SkeletonFileGrid::columnsFor(width), columns);
        SkeletonFileGrid grid(12);
        const QList<QRectF> cards = grid.cardRects(width);
        QCOMPARE(cards.size(), 12);
        QCOMPARE(cards.first().topLeft(), QPointF(16, 16));
        // QRectF::right() is left + width, without the off-by-one of QRect, so the difference is
        // exactly the gap.
        QCOMPARE(cards.at(1).left() - cards.at(0).right(), 12.0);
        // Cards are slightly taller than wide: width is 0.95 of height, so a card 184 wide is
        // about 193.7 high.
        QVERIFY(std::abs(cards.first().width() / cards.first().height() - 0.95) < 1e-9);
        // The last card of the first row ends on the right margin, which proves that the columns
        // use the whole width. Twelve cards are enough to fill that row even at the cap of 8.
        QVERIFY(std::abs(cards.at(columns - 1).right() - (width - 16)) < 1e-6);
    }

    void listRows()
    {
        SkeletonFileList list(8);
        QCOMPARE(list.itemCount(), 8);
        // 8 rows, 7 dividers, 8 above and below
        QCOMPARE(list.sizeHint().height(), 8 * SkeletonFileList::kRowHeight + 7 + 16);
    }

    // Hidden rings cost nothing: the animation runs only while the ring is on screen,
    // whether it or an ancestor is hidden.
    void progressRingTurnsOnlyWhileVisible()
    {
        QWidget host;
        auto* ring = new ProgressRing(40, &host);
        // A child of a window not yet shown is not on screen, so building a ring must not start
        // the animation.
        QVERIFY(!ring->isSpinning());
        host.show();
        QVERIFY(ring->isSpinning());
        ring->hide();
        QVERIFY(!ring->isSpinning());
        ring->show();
        QVERIFY(ring->isSpinning());
        // The ring itself is not told to hide here; Qt sends a hide event to visible children when
        // their window goes, and that has to stop it.
        host.hide();
        QVERIFY(!ring->isSpinning());
    }

    // At rest the arc starts at three o'clock and turns anticlockwise over its span; the
    // track, when shown, is a faint ring of the same colour elsewhere.
    void progressRingPaint_data()
    {
        QTest::addColumn<int>("arcSpan");
        QTest::addColumn<bool>("track");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("westOnArc");
        // Angles run anticlockwise from east: north is at 90 degrees, west at 180, south-east at
        // 315. A span of 100 passes north but not west; a span of 270 covers both and still stops
        // short of south-east.
        QTest::newRow("default: short arc over a track") << 100 << true << QColor() << false;
        QTest::newRow("long arc, no track, own colour") << 270 << false << QColor(Qt::red) << true;
    }
    void progressRingPaint()
    {
        QFETCH(int, arcSpan);
        QFETCH(bool, track);
        QFETCH(QColor, color);
        QFETCH(bool, westOnArc);
        ProgressRing ring(40);
        QCOMPARE(ring.strokeWidth(), 4.0);
        ring.setArcSpan(arcSpan);
        ring.setTrackVisible(track);
        ring.setColor(color);
        // An invalid colour means that none was chosen, and the ring then takes the theme's
        // primary.
        const QColor expected = color.isValid() ? color : AppTheme::of(&ring).colors().primary;
        QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the window background, which would otherwise fill
        // the image and hide the difference between track and nothing.
        ring.render(&image, {}, {}, QWidget::DrawChildren);
        // The ring's centre line has radius 18 around (20, 20).
        const QColor north = image.pixelColor(20, 2);
        QCOMPARE(north.rgb(), expected.rgb());
        QCOMPARE(north.alpha(), 255);
        const QColor west = image.pixelColor(2, 20);
        // With a stroke of 4 the ring covers radii 16 to 20. This pixel spans about 18.4 to 19.8
        // along the diagonal, so it lies wholly inside the stroke and is not softened by
        // antialiasing.
        const QColor southEast = image.pixelColor(33, 33);
        QCOMPARE(west.alpha() == 255, westOnArc);
        // The track has 0.18 of full opacity: 0.18 * 255 = 45.9, rounded to 46, with 2 either way
        // for rounding while blending.
        if (track)
            QVERIFY(qAbs(southEast.alpha() - qRound(0.18 * 255)) <= 2);
        else
            QCOMPARE(southEast.alpha(), 0);
    }
};

// A theme switch reaches widgets that already exist.
class ThemeSwitchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Leaves the application as other tests expect it, even if a test here stopped while the dark
    // theme was on.
    void cleanupTestCase() { ThemeApplier::apply(*qApp, AppTheme::light()); }

    void existingWidgetsFollowTheTheme()
    {
        ThemeApplier::apply(*qApp, AppTheme::light());
        QWidget window;
        // Built under the light theme on purpose: the checks after the switch are about this same
        // widget, not a new one.
        auto* empty
            = new EmptyState(AppIconGlyph::Inbox, QStringLiteral("Vide"), QStringLiteral("Rien ici"), nullptr, &window);
        window.show();
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        QCOMPARE(empty->findChild<QLabel*>("emptySubtitle")->palette().color(QPalette::WindowText),
            light.colors().onSurfaceVariant);
        QCOMPARE(AppTheme::of(empty).colors().primary, light.colors().primary);

        ThemeApplier::apply(*qApp, dark);
        QCOMPARE(AppTheme::of(empty), dark);
        QCOMPARE(empty->findChild<QLabel*>("emptySubtitle")->palette().color(QPalette::WindowText),
            dark.colors().onSurfaceVariant);
        QCOMPARE(window.palette().color(QPalette::Window), dark.windowBackground());
        // The application's style sheet has to be regenerated as well; a colour of the dark scheme
        // in it shows that it was.
        QVERIFY(qApp->styleSheet().contains(ThemeStyleSheet::rgba(dark.colors().inverseSurface)));
    }

    void boundTextStylesFollowTheTheme()
    {
        ThemeApplier::apply(*qApp, AppTheme::light());
        QWidget window;
        auto* bound = new QLabel(QStringLiteral("Section"), &window);
        // What is bound is a function of the theme, not a finished style, so it can be evaluated
        // again for the dark theme without the label being touched here.
        TextStyleBinding::bind(bound, [](const AppTheme& t) { return DriveTypography::sectionHeader(t); });
        window.show();
        QCOMPARE(bound->font().pixelSize(), 13);
        QCOMPARE(bound->palette().color(QPalette::WindowText), AppTheme::light().colors().onSurface);
        ThemeApplier::apply(*qApp, AppTheme::dark());
        QCOMPARE(bound->palette().color(QPalette::WindowText), AppTheme::dark().colors().onSurface);
    }

    void scopedThemeWinsOverTheApplication()
    {
        ThemeApplier::apply(*qApp, AppTheme::light());
        QWidget preview;
        auto* inner = new QWidget(&preview);
        // Applied to one widget, the theme covers its subtree: the child made before the call
        // resolves to dark, while a separate window still resolves to the application's light
        // theme.
        ThemeApplier::applyTo(&preview, AppTheme::dark());
        QCOMPARE(AppTheme::of(inner), AppTheme::dark());
        QWidget outside;
        QCOMPARE(AppTheme::of(&outside), AppTheme::light());
    }
};

KORVANE_TEST(FeedbackTest)
KORVANE_TEST(ThemeSwitchTest)

#include "feedback_test.moc"
