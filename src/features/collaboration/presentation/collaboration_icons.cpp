/*
 * Chooses a glyph for a notification or activity type and draws glyphs as tinted pixmaps. A caller
 * turns the type into a glyph with one of the three lookup functions, then passes it to
 * collaborationIcon(), which wraps the glyph's shapes in a common SVG header. Each lookup ends in
 * a fallback glyph, so a type it does not know still gets an icon. The two text tables are built
 * on first use and only read after that.
 */
#include "features/collaboration/presentation/collaboration_icons.h"

#include "design_system/support/tinted_svg.h"

#include <QHash>

namespace korvane {

namespace {

// Outline glyphs on a 24-unit grid; "currentColor" is replaced by the tint.
const char* collaborationGlyphBody(CollaborationGlyph glyph)
{
    // There is no default case, so that a compiler can warn when a new enumerator has no shape
    // here.
    switch (glyph) {
    case CollaborationGlyph::bell:
        return R"(<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 2h-15z"/><path d="M10 20.5a2.2 2.2 0 0 0 4 0"/>)";
    case CollaborationGlyph::share:
        return R"(<circle cx="17.5" cy="5.8" r="2.6"/><circle cx="6.5" cy="12" r="2.6"/><circle cx="17.5" cy="18.2" r="2.6"/><path d="M8.8 10.7l6.4-3.6M8.8 13.3l6.4 3.6"/>)";
    case CollaborationGlyph::linkOff:
        return R"(<path d="M9.5 7H7.5a5 5 0 0 0 0 10h2M14.5 7h2a5 5 0 0 1 1.9 9.6"/><path d="M8 12h3"/><path d="M3.5 3.5l17 17"/>)";
    case CollaborationGlyph::storageGauge:
        return R"(<path d="M4.2 16.5a8.5 8.5 0 1 1 15.6 0"/><path d="M12 13.5l4-4.5"/><circle cx="12" cy="14" r="1.3"/>)";
    case CollaborationGlyph::atSign:
        return R"(<circle cx="12" cy="12" r="3.6"/><path d="M15.6 8.5v5.2a2.4 2.4 0 0 0 4.8 0V12a8.4 8.4 0 1 0-3.3 6.7"/>)";
    case CollaborationGlyph::upload:
        return R"(<path d="M13.5 3.5H7.2C6 3.5 5 4.5 5 5.7v12.6c0 1.2 1 2.2 2.2 2.2h9.6c1.2 0 2.2-1 2.2-2.2V9z"/><path d="M13.5 3.5V9H19"/><path d="M12 17.5v-6M9.3 14l2.7-2.7 2.7 2.7"/>)";
    case CollaborationGlyph::bin:
        return R"(<path d="M4.5 6.5h15M9.5 6.5V4.5h5v2"/><path d="M6.5 6.5l1 13h9l1-13"/><path d="M10 10v6.5M14 10v6.5"/>)";
    case CollaborationGlyph::pencil:
        return R"(<path d="M4.5 19.5l1-4.2L15.8 5a2 2 0 0 1 2.9 0l.3.3a2 2 0 0 1 0 2.9L8.7 18.5z"/><path d="M14 6.8l3.2 3.2"/>)";
    case CollaborationGlyph::fileMoved:
        return R"(<path d="M3.5 7.2c0-1 .8-1.7 1.7-1.7h4.3l2 2h7.3c1 0 1.7.8 1.7 1.7v8.6c0 1-.8 1.7-1.7 1.7H5.2c-1 0-1.7-.8-1.7-1.7z"/><path d="M8.5 13.5h6.5M12.5 11l2.5 2.5-2.5 2.5"/>)";
    case CollaborationGlyph::history:
        return R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3"/><path d="M4.4 4.2v4.4h4.4"/><path d="M12 8v4.3l3 1.8"/>)";
    case CollaborationGlyph::doubleCheck:
        return R"(<path d="M2.5 12.5l4.5 4.5 9.5-9.5"/><path d="M11.5 16l1 1 9.5-9.5"/>)";
    case CollaborationGlyph::filterOutlined:
        return R"(<path d="M4 5h16l-6.2 7.4v5.4l-3.6 1.8v-7.2z"/>)";
    // The outlined funnel's path again; its own fill attribute overrides the header's fill of
    // none.
    case CollaborationGlyph::filterFilled:
        return R"(<path d="M4 5h16l-6.2 7.4v5.4l-3.6 1.8v-7.2z" fill="currentColor"/>)";
    // The arc and arrowhead of history mirrored about x = 12, without the clock hands: 4.5 becomes
    // 24 - 4.5 = 19.5, and the arc's sweep flag goes from 0 to 1.
    case CollaborationGlyph::refresh:
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.6 4.2v4.4h-4.4"/>)";
    case CollaborationGlyph::addCircle:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 8v8M8 12h8"/>)";
    case CollaborationGlyph::block:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M6 6l12 12"/>)";
    case CollaborationGlyph::download:
        return R"(<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5"/><path d="M5 19.5h14"/>)";
    // The dot asks for its own fill, because shapes take none from the header.
    case CollaborationGlyph::info:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5"/><circle cx="12" cy="7.8" r=".6" fill="currentColor"/>)";
    }
    // Reached only by a value outside the enumerators; the icon is then an SVG with no shapes.
    return "";
}

} // namespace

// The header's attributes are inherited by the shapes, so a body gives only geometry and, where
// needed, a fill. Strokes are 1.8 units wide on the 24-unit grid: at size 20 that is 1.8 * 20 / 24
// = 1.5 pixels.
QPixmap collaborationIcon(CollaborationGlyph glyph, const QColor& color, int size, qreal devicePixelRatio)
{
    // The adjacent literals are joined into one; the space that ends each of the first two keeps
    // the attributes apart, without which the SVG would not be well formed.
    const QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                             R"(stroke="currentColor" stroke-width="1.8" stroke-linecap="round" )"
                                             R"(stroke-linejoin="round">)")
        + QByteArray(collaborationGlyphBody(glyph)) + QByteArrayLiteral("</svg>");
    return tintedSvgPixmap(svg, color, size, devicePixelRatio);
}

CollaborationGlyph notificationGlyph(AppNotificationType type)
{
    switch (type) {
    case AppNotificationType::shareReceived:
        return CollaborationGlyph::share;
    case AppNotificationType::shareRevoked:
        return CollaborationGlyph::linkOff;
    case AppNotificationType::quotaWarning:
        return CollaborationGlyph::storageGauge;
    case AppNotificationType::mention:
        return CollaborationGlyph::atSign;
    // Named rather than left to a default, so that the switch covers the whole enum; both go on to
    // the bell.
    case AppNotificationType::generic:
    case AppNotificationType::unknown:
        break;
    }
    return CollaborationGlyph::bell;
}

// The match is exact: FILE_MOVED gives fileMoved, while file_moved finds no key and gets the bell.
CollaborationGlyph activityGlyph(const QString& type)
{
    static const QHash<QString, CollaborationGlyph> glyphs {
        { QStringLiteral("FILE_UPLOADED"), CollaborationGlyph::upload },
        { QStringLiteral("FILE_DELETED"), CollaborationGlyph::bin },
        { QStringLiteral("FILE_RENAMED"), CollaborationGlyph::pencil },
        { QStringLiteral("FILE_MOVED"), CollaborationGlyph::fileMoved },
        { QStringLiteral("SHARE_GRANTED"), CollaborationGlyph::share },
        { QStringLiteral("SHARE_REVOKED"), CollaborationGlyph::linkOff },
        { QStringLiteral("VERSION_RESTORED"), CollaborationGlyph::history },
    };
    return glyphs.value(type, CollaborationGlyph::bell);
}

// The type is put in lower case before the lookup, so keys here must be lower case to be found at
// all: File_Deleted becomes file_deleted and gives bin.
CollaborationGlyph itemActivityGlyph(const QString& type)
{
    static const QHash<QString, CollaborationGlyph> glyphs {
        { QStringLiteral("file_created"), CollaborationGlyph::addCircle },
        { QStringLiteral("folder_created"), CollaborationGlyph::addCircle },
        { QStringLiteral("file_updated"), CollaborationGlyph::pencil },
        { QStringLiteral("file_modified"), CollaborationGlyph::pencil },
        { QStringLiteral("file_deleted"), CollaborationGlyph::bin },
        { QStringLiteral("folder_deleted"), CollaborationGlyph::bin },
        { QStringLiteral("share_created"), CollaborationGlyph::share },
        { QStringLiteral("share_updated"), CollaborationGlyph::share },
        { QStringLiteral("share_revoked"), CollaborationGlyph::block },
        { QStringLiteral("version_created"), CollaborationGlyph::history },
        { QStringLiteral("file_downloaded"), CollaborationGlyph::download },
    };
    return glyphs.value(type.toLower(), CollaborationGlyph::info);
}

} // namespace korvane
