/*
 * Checks the colour computations, the themes built on them, the stored theme preference and the
 * way a theme reaches the widgets. The tests climb in that order: CAM16 and HCT values first, then
 * palettes and schemes made from a seed, then ThemeCubit reading and writing preferences, and last
 * ThemeApplier restyling a live widget. Computed colours are compared within a tolerance because
 * 8-bit channels round them, while chosen colours must match exactly. The applied theme is shared
 * by the whole application, so the applier test ends by setting the default light one.
 */
#include "design_system/color/cam16.h"
#include "design_system/color/color_math.h"
#include "design_system/color/color_scheme.h"
#include "design_system/color/hct.h"
#include "design_system/color/tonal_palette.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_cubit.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>
#include <QTest>
#include <cmath>
#include <stdexcept>

using namespace korvane;
using korvane::color::Cam16;
using korvane::color::Hct;
using korvane::color::TonalPalette;

namespace {

// Gives the L* of a colour. rgb() drops the alpha, so a translucent colour is measured as if it
// were opaque.
double toneOf(const QColor& c)
{
    return color::lstarFromArgb(c.rgb());
}

// Hues lie on a circle, so the shorter way round counts: 350 and 10 differ by 340, which is more
// than 180, and the result is 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

} // namespace

class ColorScienceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Published CAM16 coordinates of the sRGB primaries and white under the standard
    // viewing conditions.
    void cam16OfReferenceColours_data()
    {
        // Colours are written as 0xAARRGGBB, here with full alpha.
        QTest::addColumn<uint>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("j");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 46.445;
        QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 79.332;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 25.466;
        // White keeps a small chroma in these coordinates, so a neutral colour cannot be
        // recognised by a chroma of 0.
        QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0;
    }
    void cam16OfReferenceColours()
    {
        QFETCH(uint, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, j);
        const Cam16 cam = Cam16::fromArgb(argb);
        // The references have three decimals, so an absolute tolerance is used; QCOMPARE on
        // doubles is relative and far too strict for them. The message shows the value that was
        // computed.
        QVERIFY2(std::abs(cam.hue - hue) < 0.01, qPrintable(QString::number(cam.hue)));
        QVERIFY2(std::abs(cam.chroma - chroma) < 0.01, qPrintable(QString::number(cam.chroma)));
        QVERIFY2(std::abs(cam.j - j) < 0.01, qPrintable(QString::number(cam.j)));
    }

    // QCOMPARE allows no deviation from 0.0, so black must give exact zeros and not a tiny
    // remainder or a NaN.
    void blackHasNoChromaNorLightness()
    {
        const Cam16 cam = Cam16::fromArgb(0xFF000000);
        QCOMPARE(cam.chroma, 0.0);
        QCOMPARE(cam.j, 0.0);
    }

    // A colour that is already in sRGB comes back unchanged from its own coordinates.
    void hctRoundTrip_data()
    {
        QTest::addColumn<uint>("argb");
        // The last entry is a grey with hardly any chroma, where the hue carries little
        // information and the way back still has to work.
        for (const uint c : { 0xFF0C60F7u, 0xFF2E7D32u, 0xFF6A1B9Au, 0xFFC62828u, 0xFFEF6C00u, 0xFF455A64u, 0xFF00838Fu,
                 0xFF558B2Fu, 0xFF7F7F7Fu })
            QTest::newRow(qPrintable(QString::number(c, 16))) << c;
    }
    void hctRoundTrip()
    {
        QFETCH(uint, argb);
        const Hct source = Hct::fromArgb(argb);
        // Only hue, chroma and tone are handed over, so the colour has to be solved for again and
        // cannot just be returned.
        const QRgb back = Hct::from(source.hue(), source.chroma(), source.tone()).argb();
        // Each channel may be off by one step from rounding: 0x60 may come back as 0x5F or 0x61.
        QVERIFY2(std::abs(qRed(back) - qRed(argb)) <= 1 && std::abs(qGreen(back) - qGreen(argb)) <= 1
                && std::abs(qBlue(back) - qBlue(argb)) <= 1,
            qPrintable(QString::number(back, 16)));
    }

    // Every tone of a palette has that L*, and keeps the palette's hue where there is
    // enough chroma to have one.
    void paletteTonesKeepToneAndHue()
    {
        const Hct seed = Hct::fromArgb(0xFF0C60F7);
        // The palette takes its hue from the seed but a chroma of its own, 36.
        const TonalPalette palette(seed.hue(), 36.0);
        for (int tone = 10; tone <= 90; tone += 5) {
            const Hct got = Hct::fromArgb(palette.tone(tone));
            // An 8-bit colour can only come close to a given L*, hence the half unit of tolerance.
            QVERIFY2(std::abs(got.tone() - tone) < 0.5,
                qPrintable(QStringLiteral("tone %1 -> %2").arg(tone).arg(got.tone())));
            // Near grey, one step in a channel swings the hue widely, so the hue is compared only
            // above a chroma of 10.
            if (got.chroma() > 10)
                QVERIFY2(hueDistance(got.hue(), seed.hue()) < 2.0, qPrintable(QStringLiteral("tone %1").arg(tone)));
        }
        // The two ends are exact, whatever the hue: there is only one colour with L* 0 and one
        // with L* 100. They are left out of the loop because neither has a hue to compare.
        QCOMPARE(palette.tone(0), qRgb(0, 0, 0));
        QCOMPARE(palette.tone(100), qRgb(255, 255, 255));
    }
};

class AppThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One data row for each colour offered by ThemeCubit, so a seed added there is tested without
    // a change here.
    void schemesFromSeedPalette_data()
    {
        QTest::addColumn<uint>("seed");
        for (const QRgb seed : ThemeCubit::seedPalette())
            QTest::newRow(qPrintable(QString::number(seed, 16))) << static_cast<uint>(seed);
    }
    void schemesFromSeedPalette()
    {
        QFETCH(uint, seed);
        const AppTheme light = AppTheme::light(seed);
        const AppTheme dark = AppTheme::dark(seed);
        // The light theme wears the brand colour itself.
        QCOMPARE(light.colors().primary.rgba(), seed);
        QCOMPARE(light.colors().onPrimary.rgba(), 0xFFFFFFFFu);
        // The light window background is the same for every seed, while the dark one is the
        // surface of its scheme and varies with the seed.
        QCOMPARE(light.windowBackground().rgba(), 0xFFF7F8FCu);
        QCOMPARE(dark.windowBackground(), dark.colors().surface);
        QCOMPARE(light.palette().color(QPalette::Window), light.windowBackground());

        // Generated roles sit at their tones, in the seed's hue family.
        const double seedHue = Hct::fromArgb(seed).hue();
        // Each role with the L* it must have. The light primary is absent because it is the seed
        // itself, whose tone depends on the colour picked.
        const struct {
            QColor color;
            double tone;
        } roles[] = {
            { dark.colors().primary, 80 },
            { dark.colors().onPrimary, 20 },
            { light.colors().primaryContainer, 90 },
            { dark.colors().primaryContainer, 30 },
            { light.colors().surface, 98 },
            { dark.colors().surface, 6 },
            { light.colors().onSurface, 10 },
            { light.colors().surfaceContainerLowest, 100 },
            { dark.colors().surfaceContainerHigh, 17 },
            { light.colors().outlineVariant, 80 },
            { light.colors().inverseSurface, 20 },
        };
        // A role passes when its L* is less than 0.6 away: for tone 90, anything between 89.4 and
        // 90.6.
        for (const auto& role : roles)
            QVERIFY2(std::abs(toneOf(role.color) - role.tone) < 0.6,
                qPrintable(QStringLiteral("%1 expected tone %2").arg(role.color.name()).arg(role.tone)));
        // One role from each theme stands for the hue check; both are generated from the seed and
        // may drift by less than 3 degrees through rounding.
        QVERIFY(hueDistance(Hct::fromArgb(dark.colors().primary.rgb()).hue(), seedHue) < 3.0);
        QVERIFY(hueDistance(Hct::fromArgb(light.colors().primaryContainer.rgb()).hue(), seedHue) < 3.0);
        // The dark theme keeps the generated primary, not the seed.
        QVERIFY(dark.colors().primary.rgba() != seed);
        // The error roles come from a fixed red hue whatever the seed.
        QVERIFY(hueDistance(Hct::fromArgb(light.colors().error.rgb()).hue(), 25.0) < 3.0);
    }

    // Pinned output for the default seed, so changes to the colour science show up. Its
    // schemes are stored, not computed at start: they must be what the computation gives.
    void defaultSeedScheme()
    {
        // Compares the stored scheme with a fresh computation for both brightnesses. After a
        // deliberate change to the colour computation, the stored schemes and the names pinned
        // below have to be updated together.
        for (const Brightness brightness : { Brightness::Light, Brightness::Dark }) {
            QVERIFY(ColorScheme::tonalSpot(AppTheme::kDefaultSeed, brightness)
                == ColorScheme::computeTonalSpot(AppTheme::kDefaultSeed, brightness));
        }
        const ColorScheme light = AppTheme::light().colors();
        const ColorScheme dark = AppTheme::dark().colors();
        // name() gives #rrggbb without alpha, so these four pin the colour channels only.
        QCOMPARE(light.primaryContainer.name(), QStringLiteral("#dae1ff"));
        QCOMPARE(light.surface.name(), QStringLiteral("#faf8ff"));
        QCOMPARE(dark.primary.name(), QStringLiteral("#b3c5ff"));
        QCOMPARE(dark.surface.name(), QStringLiteral("#121318"));
    }

    // Raised surfaces use a different role in each theme: the lightest container on light, and on
    // dark a container brighter than the surface, as the tones tested above show.
    void tokens()
    {
        const ColorScheme light = AppTheme::light().colors();
        const ColorScheme dark = AppTheme::dark().colors();
        QCOMPARE(DriveSurfaces::raised(light), light.surfaceContainerLowest);
        QCOMPARE(DriveSurfaces::raised(dark), dark.surfaceContainerHigh);
        const QColor muted = DriveTextLevels::muted(light);
        QCOMPARE(muted.rgb(), light.onSurfaceVariant.rgb());
        // QColor keeps alpha in integer steps, so 0.72 may not come back exactly; it is compared
        // as a whole percentage.
        QCOMPARE(qRound(muted.alphaF() * 100), 72);
    }

    // The columns are pixel size, weight, letter spacing, line height and colour. The styles are
    // taken from the light theme, and so are the expected colours.
    void typography_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<QColor>("color");
        const AppTheme theme = AppTheme::light();
        const ColorScheme& c = theme.colors();
        QTest::newRow("sectionHeader") << DriveTypography::sectionHeader(theme) << 13 << 700 << 0.2 << 0.0
                                       << c.onSurface;
        QTest::newRow("emptyTitle") << DriveTypography::emptyTitle(theme) << 14 << 600 << 0.15 << 0.0 << c.onSurface;
        QTest::newRow("emptySubtitle") << DriveTypography::emptySubtitle(theme) << 13 << 400 << 0.25 << 1.4
                                       << c.onSurfaceVariant;
        QTest::newRow("cardMeta") << DriveTypography::cardMeta(theme) << 12 << 400 << 0.4 << 1.3 << c.onSurfaceVariant;
        // The one negative spacing here: letters are drawn closer together than the font sets
        // them.
        QTest::newRow("authHero") << DriveTypography::authHero(theme) << 24 << 800 << -0.5 << 0.0 << c.onSurface;
        QTest::newRow("authTagline") << DriveTypography::authTagline(theme) << 14 << 400 << 0.5 << 1.4
                                     << c.onSurfaceVariant;
        QTest::newRow("titleLarge") << theme.text().titleLarge << 22 << 700 << 0.0 << 0.0 << c.onSurface;
        QTest::newRow("labelSmall") << theme.text().labelSmall << 11 << 400 << 0.5 << 0.0 << c.onSurface;
    }
    void typography()
    {
        QFETCH(TextStyle, style);
        QFETCH(int, size);
        QFETCH(int, weight);
        // The tolerance used for this value below is a little over one step of 1/64, about 0.0156.
        // A spacing of 0.2 is 12.8 steps, so it may be kept as 0.1875 or 0.2031, and both pass.
        QFETCH(double, spacing);
        QFETCH(double, lineHeight);
        QFETCH(QColor, color);
        QCOMPARE(style.font.pixelSize(), size);
        QCOMPARE(static_cast<int>(style.font.weight()), weight);
        // Fonts keep spacing in 1/64 px.
        QVERIFY(std::abs(style.font.letterSpacing() - spacing) < 0.02);
        QCOMPARE(style.lineHeight, lineHeight);
        QCOMPARE(style.color, color);
    }

    // Guards against dark styles that kept the light theme's colours: body text must have an L*
    // above 80, where the light onSurface sits at 10.
    void darkTextIsLight()
    {
        const AppTheme dark = AppTheme::dark();
        QVERIFY(toneOf(dark.text().bodyMedium.color) > 80);
        QCOMPARE(dark.palette().color(QPalette::WindowText), dark.colors().onSurface);
    }
};

class ThemeCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsMode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeMode>("mode");
        // An invalid QVariant stands for a key that was never written.
        QTest::newRow("absent") << QVariant() << ThemeMode::System;
        QTest::newRow("light") << QVariant(QStringLiteral("light")) << ThemeMode::Light;
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << ThemeMode::Dark;
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << ThemeMode::System;
        // The stored word is matched with its case, so "Dark" is as unknown as "sepia" and falls
        // back to System.
        QTest::newRow("other case") << QVariant(QStringLiteral("Dark")) << ThemeMode::System;
        QTest::newRow("garbage") << QVariant(QStringLiteral("sepia")) << ThemeMode::System;
    }
    void readsMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeMode, mode);
        InMemoryPreferences prefs;
        // The key is left out altogether for the absent case, which is not the same as storing an
        // empty string.
        if (stored.isValid())
            prefs.setString(ThemeCubit::kModeKey, stored.toString());
        ThemeCubit cubit(prefs);
        QCOMPARE(cubit.state().mode, mode);
    }

    void readsSeed()
    {
        InMemoryPreferences none;
        // With nothing stored, the seed is the default one.
        QCOMPARE(ThemeCubit(none).state().seed, 0xFF0C60F7u);

        InMemoryPreferences red;
        // The value exceeds the range of a signed 32-bit int, so it is stored as a positive 64-bit
        // number. A read through int would turn it negative on the way.
        red.setInt(ThemeCubit::kSeedKey, qint64(0x80FF0000));
        // fromRgba() keeps the alpha, which the QColor constructor taking a QRgb would drop: 0x80
        // must arrive as 128.
        const QColor seed = QColor::fromRgba(ThemeCubit(red).state().seed);
        QCOMPARE(seed.red(), 255);
        QCOMPARE(seed.green(), 0);
        QCOMPARE(seed.blue(), 0);
        QCOMPARE(seed.alpha(), 128);
    }

    void setModeStoresThenPublishes()
    {
        InMemoryPreferences prefs;
        // A seed other than the default shows that setting the mode leaves the stored seed in the
        // state.
        prefs.setInt(ThemeCubit::kSeedKey, qint64(0xFF2E7D32));
        ThemeCubit cubit(prefs);
        // The spy starts after construction, so only changes made by setMode() are counted.
        QSignalSpy changes(&cubit, &ThemeCubit::stateChanged);

        test::runTask(cubit.setMode(ThemeMode::Dark));
        QCOMPARE(prefs.getString(ThemeCubit::kModeKey), QStringLiteral("dark"));
        QCOMPARE(cubit.state(), (ThemePreferences { ThemeMode::Dark, 0xFF2E7D32 }));
        QCOMPARE(changes.count(), 1);

        // The same mode again changes nothing for listeners.
        test::runTask(cubit.setMode(ThemeMode::Dark));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(prefs.getString(ThemeCubit::kModeKey), QStringLiteral("dark"));
    }

    // When the preference cannot be written, the error reaches the caller, the mode stays at the
    // System default, and listeners hear nothing. State and storage therefore still agree.
    void failedWriteKeepsState()
    {
        InMemoryPreferences prefs;
        ThemeCubit cubit(prefs);
        // Writes fail only from here on, after the cubit has read its start state.
        prefs.setFailWrites(true);
        QSignalSpy changes(&cubit, &ThemeCubit::stateChanged);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, test::runTask(cubit.setMode(ThemeMode::Light)));
        QCOMPARE(cubit.state().mode, ThemeMode::System);
        QCOMPARE(changes.count(), 0);
    }
};

// Counts the restyles a widget is given.
class StyleChanges final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // The base filter returns false, so the event still reaches the widget and its restyling
        // goes on as usual.
        return QObject::eventFilter(watched, event);
    }
};

class ThemeApplierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The root view applies the theme the first frame applied already: nothing is styled
    // again for it. A real change restyles every widget, in the style installed once.
    void sameThemeAgainRestylesNothing()
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        // Sets a known start, whatever theme an earlier test left in the application.
        ThemeApplier::apply(*app, AppTheme::light());
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        // Kept as a pointer to compare later: a style object created for each theme would have
        // another address.
        const QStyle* style = QApplication::style();
        StyleChanges changes;
        // Installed after show(), so that the styling done for the first display is not counted.
        field->installEventFilter(&changes);

        ThemeApplier::apply(*app, AppTheme::light());
        QCOMPARE(changes.count, 0);
        QCOMPARE(app->styleSheet(), AppTheme::light().styleSheet());

        ThemeApplier::apply(*app, AppTheme::dark());
        QVERIFY(changes.count > 0);
        QCOMPARE(app->styleSheet(), AppTheme::dark().styleSheet());
        // The widget's own palette is read, to see that the theme reached it and not just the
        // application.
        QCOMPARE(field->palette().color(QPalette::Text), AppTheme::dark().colors().onSurface);
        QCOMPARE(QApplication::style(), style);

        // Counted anew, otherwise the restyles of the dark theme would satisfy the next check.
        changes.count = 0;
        ThemeApplier::apply(*app, AppTheme::light(0xFF00A86B));
        QVERIFY(changes.count > 0);
        // The theme found from a widget must be the applied one, seed included, and not just one
        // of the same brightness.
        QCOMPARE(AppTheme::of(field), AppTheme::light(0xFF00A86B));
        QCOMPARE(QApplication::style(), style);
        ThemeApplier::apply(*app, AppTheme::light());
    }
};

KORVANE_TEST(ColorScienceTest)
KORVANE_TEST(AppThemeTest)
KORVANE_TEST(ThemeCubitTest)
KORVANE_TEST(ThemeApplierTest)

#include "theme_test.moc"
