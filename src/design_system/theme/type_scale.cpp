/*
 * Builds the desktop text styles, each a font with its colour and line height, from a colour
 * scheme's onSurface colour and one family shared by every style. The family is looked up on the
 * first request and kept for the life of the process, so an application object must exist by then
 * for the font database to work.
 */
#include "design_system/theme/type_scale.h"

#include "design_system/color/color_scheme.h"

#include <QFontDatabase>

namespace korvane {

namespace {
// Size and letter spacing are in pixels, not points. A row that passes no line height keeps 0.
TextStyle role(
    const QString& family, int size, int weight, qreal letterSpacing, const QColor& color, qreal lineHeight = 0)
{
    QFont font(family);
    font.setPixelSize(size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return TextStyle { font, color, lineHeight };
}
} // namespace

QString TypeScale::uiFontFamily()
{
    static const QString family = [] {
        const QStringList preferred { QStringLiteral("Segoe UI Variable Text"), QStringLiteral("Segoe UI"),
            QStringLiteral("Inter"), QStringLiteral("Noto Sans"), QStringLiteral("Cantarell") };
        const QStringList installed = QFontDatabase::families();
        // The order of the preferred list decides, not that of the installed fonts: with both
        // Inter and Noto Sans present, Inter wins.
        for (const QString& name : preferred) {
            if (installed.contains(name))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

// The rows fill the struct by position, so their order must follow the field order in the header.
TypeScale TypeScale::desktop(const ColorScheme& scheme)
{
    const QString f = uiFontFamily();
    const QColor c = scheme.onSurface;
    // The 2021 scale's sizes and tracking, with the desktop overrides of weight and size.
    return TypeScale {
        role(f, 57, 400, -0.25, c),
        role(f, 45, 400, 0, c),
        role(f, 36, 400, 0, c),
        role(f, 32, 400, 0, c),
        role(f, 24, 600, 0, c),
        role(f, 20, 600, 0, c),
        role(f, 22, 700, 0, c),
        role(f, 14, 600, 0.15, c),
        role(f, 13, 500, 0.1, c),
        role(f, 14, 400, 0.5, c, 1.4),
        role(f, 13, 400, 0.25, c, 1.4),
        role(f, 12, 400, 0.4, c, 1.3),
        role(f, 13, 500, 0.1, c),
        role(f, 12, 500, 0.5, c),
        role(f, 11, 400, 0.5, c),
    };
}

} // namespace korvane
