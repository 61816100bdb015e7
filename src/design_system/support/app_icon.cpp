/*
 * Turns a glyph into a pixmap, an icon or a painted mark of a given size and colour. A glyph is a
 * snippet of SVG from body(); svgFor() wraps it with the shared stroke settings and rendered()
 * rasterises it in white. pixmap() is the centre: it asks QPixmapCache first, then the pixels
 * stored in the resources, then rendered(), and tints the white outline before caching the result.
 * icon() and paint() both go through it. Sizes given to AppIcon are logical, those in
 * app_icon_outline are device pixels, and pixmap() converts one into the other.
 */
#include "design_system/support/app_icon.h"

#include "design_system/support/app_icon_outline.h"
#include "design_system/support/stored_pixels.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSize>
#include <QString>

namespace korvane {

namespace {
// A sheet with a folded corner: the plain file, and the base of the document kinds.
QString sheet()
{
    // Bare elements without an svg root, so that a document kind can append its own lines to them.
    // The outline closes along the cut corner, from (19, 9) back to (13.5, 3.5), and the second
    // path joins the same two points by the fold: move one and the other must follow.
    return QStringLiteral(
        R"(<path d="M13.5 3.5H7.2C6 3.5 5 4.5 5 5.7v12.6c0 1.2 1 2.2 2.2 2.2h9.6c1.2 0 2.2-1 2.2-2.2V9z"/><path d="M13.5 3.5V9H19"/>)");
}

// Outlines on a 24-unit grid, stroked in white; filled parts say so.
QString body(AppIconGlyph glyph)
{
    // No default label, so a compiler that warns about unhandled enumerators can name a glyph
    // added without an outline. The snippets are raw strings that end at the first closing
    // parenthesis followed by a double quote: an attribute such as a transform ending in a
    // parenthesis would cut the literal short.
    switch (glyph) {
    case AppIconGlyph::None:
        // rendered() builds no SVG for None, so this case mainly keeps the switch complete.
        return {};
    case AppIconGlyph::InfoOutline:
        // The dot needs both attributes, because the root sets no fill and a stroke of 1.8.
        // Without them it would be a ring, and the stroke would add 0.9 to its radius of 1.1,
        // making it 2 units.
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5"/><circle cx="12" cy="7.6" r="1.1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::CheckCircleOutline:
        // A radius of 9 plus half the stroke reaches 9.9 from the centre, so the ring spans 2.1 to
        // 21.9 and stays inside the 24-unit box. A radius above 11.1 would be clipped at the
        // edges.
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.4l2.7 2.7L16.2 9.4"/>)");
    case AppIconGlyph::WarningAmber:
        return QStringLiteral(
            R"(<path d="M10.3 4.3a2 2 0 0 1 3.4 0l7.4 12.9A2 2 0 0 1 19.4 20H4.6a2 2 0 0 1-1.7-2.8z"/><path d="M12 9.5v4.2"/><circle cx="12" cy="16.8" r="1.1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::ErrorOutline:
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5"/><circle cx="12" cy="16.4" r="1.1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::Close:
        return QStringLiteral(R"(<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>)");
    case AppIconGlyph::ChevronRight:
        return QStringLiteral(R"(<path d="M9.5 6l6 6-6 6"/>)");
    case AppIconGlyph::Visibility:
        return QStringLiteral(
            R"(<path d="M2.5 12C5 7.2 8.3 5 12 5s7 2.2 9.5 7c-2.5 4.8-5.8 7-9.5 7s-7-2.2-9.5-7z"/><circle cx="12" cy="12" r="3"/>)");
    case AppIconGlyph::VisibilityOff:
        // The eye of Visibility in two open pieces that stop beside the slash: everything is drawn
        // in one colour, so a gap has to be left in the path itself. The slash, from (3.5, 3.5) to
        // (20.5, 20.5), is the same in CloudOff, KeyOff, WifiOff and LinkOff.
        return QStringLiteral(
            R"(<path d="M6.6 6.9C4.9 8 3.6 9.7 2.5 12c2.5 4.8 5.8 7 9.5 7 1.9 0 3.6-.6 5.2-1.7M10 5.2c.6-.1 1.3-.2 2-.2 3.7 0 7 2.2 9.5 7-.6 1.2-1.3 2.2-2 3.1"/><path d="M9.9 9.9a3 3 0 0 0 4.2 4.2"/><path d="M3.5 3.5l17 17"/>)");
    case AppIconGlyph::Search:
        return QStringLiteral(R"(<circle cx="10.8" cy="10.8" r="6.3"/><path d="M15.6 15.6l4.6 4.6"/>)");
    case AppIconGlyph::Clear:
        // The cross of Close on a shorter span: 7.5 to 16.5 instead of 6.5 to 17.5.
        return QStringLiteral(R"(<path d="M7.5 7.5l9 9M16.5 7.5l-9 9"/>)");
    case AppIconGlyph::Person:
        return QStringLiteral(
            R"(<circle cx="12" cy="8.2" r="3.7"/><path d="M4.8 19.8c.8-3.7 3.7-5.6 7.2-5.6s6.4 1.9 7.2 5.6"/>)");
    case AppIconGlyph::Refresh:
        return QStringLiteral(R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.6 4.2v4.4h-4.4"/>)");
    case AppIconGlyph::Folder:
        // FolderMove and FolderZip repeat this outline as text rather than through a helper like
        // sheet(), so a change of the folder's shape has to be made in all three.
        return QStringLiteral(
            R"(<path d="M3 7.2C3 6 4 5 5.2 5h4.1l2 2.2h7.5C20 7.2 21 8.2 21 9.4v7.4c0 1.2-1 2.2-2.2 2.2H5.2C4 19 3 18 3 16.8z"/>)");
    case AppIconGlyph::OfflinePin:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M8.3 10.6l2.5 2.5 4.9-4.9M8 16.4h8"/>)");
    case AppIconGlyph::Cloud:
        return QStringLiteral(
            R"(<path d="M7.2 18.5h10.3a4 4 0 0 0 .5-8 6 6 0 0 0-11.6 1.2A3.4 3.4 0 0 0 7.2 18.5z"/>)");
    case AppIconGlyph::CloudOff:
        return QStringLiteral(
            R"(<path d="M7.2 18.5h10.3M20.9 15.9a4 4 0 0 0-2.9-5.4 6 6 0 0 0-9-4.3M6.6 8.6a6 6 0 0 0-.2 3.1 3.4 3.4 0 0 0 .8 6.8"/><path d="M3.5 3.5l17 17"/>)");
    case AppIconGlyph::Tune:
        return QStringLiteral(
            R"(<path d="M4 7h9M19 7h1M4 17h2M12 17h8"/><circle cx="16" cy="7" r="2.4"/><circle cx="9" cy="17" r="2.4"/>)");
    case AppIconGlyph::Lock:
        return QStringLiteral(
            R"(<rect x="5" y="10.5" width="14" height="9.5" rx="2.2"/><path d="M8.2 10.5V8a3.8 3.8 0 0 1 7.6 0v2.5"/>)");
    case AppIconGlyph::Mail:
        return QStringLiteral(
            R"(<rect x="3" y="5.5" width="18" height="13" rx="2.2"/><path d="M3.8 7.2l8.2 6 8.2-6"/>)");
    case AppIconGlyph::Delete:
        return QStringLiteral(
            R"(<path d="M4.5 7h15M9.5 7V5.2c0-.4.3-.7.7-.7h3.6c.4 0 .7.3.7.7V7M6.5 7l.9 11.6c.1 1 .9 1.9 2 1.9h5.2c1.1 0 1.9-.8 2-1.9L17.5 7"/><path d="M10.2 11v5.5M13.8 11v5.5"/>)");
    case AppIconGlyph::Upload:
        return QStringLiteral(
            R"(<path d="M12 15.5V4.5M7.5 9L12 4.5 16.5 9"/><path d="M4.5 15.5v2.3c0 1.2 1 2.2 2.2 2.2h10.6c1.2 0 2.2-1 2.2-2.2v-2.3"/>)");
    case AppIconGlyph::Download:
        return QStringLiteral(
            R"(<path d="M12 4.5v11M7.5 11l4.5 4.5 4.5-4.5"/><path d="M4.5 15.5v2.3c0 1.2 1 2.2 2.2 2.2h10.6c1.2 0 2.2-1 2.2-2.2v-2.3"/>)");
    case AppIconGlyph::File:
        return sheet();
    case AppIconGlyph::Star:
        return QStringLiteral(R"(<path d="M12 3.8l2.5 5.2 5.7.8-4.1 4 1 5.6L12 16.7l-5.1 2.7 1-5.6-4.1-4 5.7-.8z"/>)");
    case AppIconGlyph::Group:
        return QStringLiteral(
            R"(<circle cx="9" cy="8.5" r="3.2"/><path d="M3.2 19c.7-3.2 3-4.8 5.8-4.8s5.1 1.6 5.8 4.8"/><circle cx="16.8" cy="9.5" r="2.5"/><path d="M16.4 14.3c2.3.1 3.9 1.4 4.4 3.9"/>)");
    case AppIconGlyph::Inbox:
        return QStringLiteral(
            R"(<path d="M3.5 13l2.4-6.9C6.2 5.4 6.9 5 7.6 5h8.8c.7 0 1.4.4 1.7 1.1l2.4 6.9v4.8c0 1.2-1 2.2-2.2 2.2H5.7c-1.2 0-2.2-1-2.2-2.2z"/><path d="M3.5 13h4.8l1.4 2.5h4.6l1.4-2.5h4.8"/>)");
    case AppIconGlyph::Add:
        return QStringLiteral(R"(<path d="M12 5v14M5 12h14"/>)");
    case AppIconGlyph::DarkMode:
        return QStringLiteral(R"(<path d="M20 14.6A8.2 8.2 0 1 1 9.4 4a6.6 6.6 0 0 0 10.6 10.6z"/>)");
    case AppIconGlyph::LightMode:
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="3.8"/><path d="M12 2.8v1.9M12 19.3v1.9M2.8 12h1.9M19.3 12h1.9M5.5 5.5l1.3 1.3M17.2 17.2l1.3 1.3M5.5 18.5l1.3-1.3M17.2 6.8l1.3-1.3"/>)");
    case AppIconGlyph::Share:
        return QStringLiteral(
            R"(<circle cx="17.5" cy="5.8" r="2.6"/><circle cx="6.5" cy="12" r="2.6"/><circle cx="17.5" cy="18.2" r="2.6"/><path d="M8.8 10.7l6.4-3.6M8.8 13.3l6.4 3.6"/>)");
    case AppIconGlyph::Logout:
        return QStringLiteral(
            R"(<path d="M14 4.5H6.7c-1.2 0-2.2 1-2.2 2.2v10.6c0 1.2 1 2.2 2.2 2.2H14"/><path d="M10 12h10M16.5 8.5L20 12l-3.5 3.5"/>)");
    case AppIconGlyph::Home:
        return QStringLiteral(
            R"(<path d="M4 10.8L12 4l8 6.8"/><path d="M6 9.3v9.5c0 .7.5 1.2 1.2 1.2h3.3v-5.5h3v5.5h3.3c.7 0 1.2-.5 1.2-1.2V9.3"/>)");
    case AppIconGlyph::Workspaces:
        return QStringLiteral(
            R"(<circle cx="12" cy="7.2" r="3.4"/><circle cx="6.8" cy="16.4" r="3.4"/><circle cx="17.2" cy="16.4" r="3.4"/>)");
    case AppIconGlyph::MoreVertical:
        return QStringLiteral(
            R"(<circle cx="12" cy="5.5" r="1.5" fill="#fff" stroke="none"/><circle cx="12" cy="12" r="1.5" fill="#fff" stroke="none"/><circle cx="12" cy="18.5" r="1.5" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::OpenInNew:
        return QStringLiteral(
            R"(<path d="M19 13.5v4.3c0 1.2-1 2.2-2.2 2.2H6.2C5 20 4 19 4 17.8V7.2C4 6 5 5 6.2 5h4.3"/><path d="M14 4h6v6M20 4l-8.5 8.5"/>)");
    case AppIconGlyph::ArrowBack:
        // ArrowForward is this arrow mirrored, each x becoming 24 - x: the head starts at 10.5
        // here and at 13.5 there.
        return QStringLiteral(R"(<path d="M19.5 12h-15M10.5 6l-6 6 6 6"/>)");
    case AppIconGlyph::Image:
        return QStringLiteral(
            R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2.2"/><circle cx="9" cy="9.5" r="1.6"/><path d="M4 17.5l5-4.5 3.5 3 3-2.5 4.5 4"/>)");
    case AppIconGlyph::Video:
        // The triangle is filled but keeps the root's stroke, which rounds its corners and widens
        // it by 0.9 units on every side. ArrowDropUp, ArrowDropDown and the sand of HourglassTop
        // are made the same way.
        return QStringLiteral(
            R"(<rect x="3.5" y="5" width="17" height="14" rx="2.2"/><path d="M10 9v6l5-3z" fill="#fff"/>)");
    case AppIconGlyph::Audio:
        return QStringLiteral(
            R"(<path d="M9.5 17.5V5.5l10-2v12"/><circle cx="7" cy="17.5" r="2.5"/><circle cx="17" cy="15.5" r="2.5"/>)");
    case AppIconGlyph::Pdf:
        // Pdf, Document and Text differ only in the lines on the sheet. Pdf and Text are very
        // close: their first lines lie at 13 and 13.5, and their second lines are 4.5 and 5 units
        // long.
        return sheet() + QStringLiteral(R"(<path d="M8.5 13h7M8.5 16.5h4.5"/>)");
    case AppIconGlyph::Spreadsheet:
        return QStringLiteral(
            R"(<rect x="4" y="4" width="16" height="16" rx="2.2"/><path d="M4 9.5h16M4 14.8h16M10 9.5V20"/>)");
    case AppIconGlyph::Presentation:
        return QStringLiteral(
            R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M12 16v4M8.5 20h7M7.5 12.5l3-3 2.5 2 3.5-3.5"/>)");
    case AppIconGlyph::Document:
        return sheet() + QStringLiteral(R"(<path d="M8.5 12.5h7M8.5 15.5h7M8.5 18h4.5"/>)");
    case AppIconGlyph::Text:
        return sheet() + QStringLiteral(R"(<path d="M8.5 13.5h7M8.5 16.5h5"/>)");
    case AppIconGlyph::Devices:
        return QStringLiteral(
            R"(<path d="M4 15V6.2C4 5 5 4 6.2 4h11.6"/><path d="M2.5 18.5h10"/><rect x="14.5" y="8" width="6.5" height="11.5" rx="1.5"/><path d="M17.2 17h1.1"/>)");
    case AppIconGlyph::Smartphone:
        return QStringLiteral(R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2.2"/><path d="M10.8 18.3h2.4"/>)");
    case AppIconGlyph::Tablet:
        return QStringLiteral(R"(<rect x="4" y="3" width="16" height="18" rx="2.2"/><path d="M10.8 18h2.4"/>)");
    case AppIconGlyph::Computer:
        return QStringLiteral(
            R"(<rect x="3" y="4.5" width="18" height="12" rx="1.8"/><path d="M8.5 20h7M12 16.5V20"/>)");
    case AppIconGlyph::Globe:
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18"/><path d="M12 3c2.4 2.5 3.6 5.5 3.6 9s-1.2 6.5-3.6 9c-2.4-2.5-3.6-5.5-3.6-9S9.6 5.5 12 3z"/>)");
    case AppIconGlyph::Shield:
        // VerifiedUser and ShieldQuestion repeat this outline and add a mark inside it, so the
        // three have to change together.
        return QStringLiteral(R"(<path d="M12 3l7.5 3v5.5c0 4.5-3.1 8.2-7.5 9.5-4.4-1.3-7.5-5-7.5-9.5V6z"/>)");
    case AppIconGlyph::VerifiedUser:
        return QStringLiteral(
            R"(<path d="M12 3l7.5 3v5.5c0 4.5-3.1 8.2-7.5 9.5-4.4-1.3-7.5-5-7.5-9.5V6z"/><path d="M8.6 12.2l2.4 2.4 4.4-4.6"/>)");
    case AppIconGlyph::ShieldQuestion:
        return QStringLiteral(
            R"(<path d="M12 3l7.5 3v5.5c0 4.5-3.1 8.2-7.5 9.5-4.4-1.3-7.5-5-7.5-9.5V6z"/><path d="M10 9.8a2.1 2.1 0 0 1 4.1.6c0 1.4-2.1 1.7-2.1 3.1"/><circle cx="12" cy="16.3" r="1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::Key:
        return QStringLiteral(
            R"(<circle cx="7.5" cy="14.5" r="4"/><path d="M10.4 11.7L19.5 2.7M16.5 5.7l2.5 2.5M14 8.2l2 2"/>)");
    case AppIconGlyph::Badge:
        return QStringLiteral(
            R"(<rect x="3" y="6" width="18" height="14" rx="2.2"/><path d="M9.5 6V4.5c0-.6.4-1 1-1h3c.6 0 1 .4 1 1V6"/><circle cx="9" cy="12.3" r="2"/><path d="M5.8 17c.5-1.5 1.7-2.3 3.2-2.3s2.7.8 3.2 2.3M14.5 11.5h4M14.5 14.5h3"/>)");
    case AppIconGlyph::Translate:
        return QStringLiteral(
            R"(<path d="M3.5 6h9M8 4v2M5.5 6c.8 3 2.8 5.3 5.5 6.8M10.5 6c-.8 3.3-2.9 6-6 7.5"/><path d="M12.5 20l3.7-9h.6l3.7 9M13.8 17h5.4"/>)");
    case AppIconGlyph::Schedule:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5.2l3.4 2"/>)");
    case AppIconGlyph::Phone:
        return QStringLiteral(
            R"(<path d="M5.2 3.5h3.2l1.6 4.2-2.1 1.4a11 11 0 0 0 5 5l1.4-2.1 4.2 1.6v3.2c0 1-.8 1.8-1.8 1.8C10 18.6 5.4 14 3.4 5.3c0-1 .8-1.8 1.8-1.8z"/>)");
    case AppIconGlyph::Pin:
        return QStringLiteral(
            R"(<rect x="3" y="7" width="18" height="10" rx="2.2"/><circle cx="7.5" cy="12" r="1" fill="#fff" stroke="none"/><circle cx="12" cy="12" r="1" fill="#fff" stroke="none"/><circle cx="16.5" cy="12" r="1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::Copy:
        return QStringLiteral(
            R"(<rect x="8.5" y="8.5" width="11.5" height="12" rx="2"/><path d="M15.5 8.5V5.7c0-1-.8-1.7-1.7-1.7H5.7C4.7 4 4 4.7 4 5.7v8.1c0 1 .7 1.7 1.7 1.7h2.8"/>)");
    case AppIconGlyph::Password:
        return QStringLiteral(
            R"(<path d="M3 17.5h18"/><path d="M5.5 7.5v5M3.3 8.8l4.4 2.4M7.7 8.8l-4.4 2.4M12 7.5v5M9.8 8.8l4.4 2.4M14.2 8.8l-4.4 2.4M18.5 7.5v5M16.3 8.8l4.4 2.4M20.7 8.8l-4.4 2.4"/>)");
    case AppIconGlyph::LockReset:
        // The arrow of Refresh mirrored, round a small lock. Mirroring an arc also turns its sweep
        // flag, from 1 to 0; with the x values changed alone, the arc would bulge to the wrong
        // side.
        return QStringLiteral(
            R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3"/><path d="M4.4 4.2v4.4h4.4"/><rect x="9.5" y="11.5" width="5" height="4" rx="1"/><path d="M10.5 11.5v-1a1.5 1.5 0 0 1 3 0v1"/>)");
    case AppIconGlyph::DeviceErase:
        return QStringLiteral(
            R"(<rect x="9" y="2.5" width="10" height="19" rx="2"/><path d="M12.8 18.5h2.4"/><path d="M2.5 9.5l4 4M6.5 9.5l-4 4"/>)");
    case AppIconGlyph::PhoneLock:
        return QStringLiteral(
            R"(<rect x="5.5" y="2.5" width="11" height="19" rx="2.2"/><path d="M9.8 18.3h2.4"/><rect x="14.5" y="10.5" width="7" height="5.5" rx="1.2"/><path d="M16.2 10.5V9.2a1.8 1.8 0 0 1 3.6 0v1.3"/>)");
    case AppIconGlyph::KeyOff:
        // The key is left whole under the slash, unlike the eye of VisibilityOff, so its path is
        // the same text as in Key.
        return QStringLiteral(
            R"(<circle cx="7.5" cy="14.5" r="4"/><path d="M10.4 11.7L19.5 2.7M16.5 5.7l2.5 2.5M14 8.2l2 2"/><path d="M3.5 3.5l17 17"/>)");
    case AppIconGlyph::Check:
        return QStringLiteral(R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case AppIconGlyph::CheckCircle:
        // A solid disc with the tick cut out of it. Under the even-odd rule the tick, lying inside
        // the disc, counts as outside the shape and stays transparent, so whatever is behind the
        // icon shows through. Under the default rule the result would depend on the direction the
        // tick is drawn in. There is no stroke, so the disc spans exactly 2.5 to 21.5.
        return QStringLiteral(
            R"(<path fill="#fff" stroke="none" fill-rule="evenodd" d="M12 2.5a9.5 9.5 0 1 1 0 19a9.5 9.5 0 1 1 0-19zM7.1 13l3.6 3.6 6.3-6.6-1.4-1.4-4.9 5.2-2.2-2.2z"/>)");
    case AppIconGlyph::RadioUnchecked:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/>)");
    case AppIconGlyph::Sync:
        return QStringLiteral(
            R"(<path d="M5.5 12a6.5 6.5 0 0 1 11.3-4.4M18.5 12a6.5 6.5 0 0 1-11.3 4.4"/><path d="M17.2 4v3.8h-3.8M6.8 20v-3.8h3.8"/>)");
    case AppIconGlyph::WifiOff:
        // The dot has no fill and needs none: half the stroke, 0.9, is more than its radius of
        // 0.6, so the ring closes on itself and looks like a dot of radius 1.5.
        return QStringLiteral(
            R"(<path d="M2.5 9.2a14 14 0 0 1 4.6-2.9M11 5.6a14 14 0 0 1 10.5 3.6M5.6 12.6a9 9 0 0 1 4.3-2.1M15.3 10.9a9 9 0 0 1 3.1 1.7M8.8 15.9a4.6 4.6 0 0 1 6.4 0"/><circle cx="12" cy="19.2" r="0.6"/><path d="M3.5 3.5l17 17"/>)");
    case AppIconGlyph::Block:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/><path d="M6 6l12 12"/>)");
    case AppIconGlyph::Verified:
        return QStringLiteral(
            R"(<path d="M12 3l2.3 1.7 2.8-.1.9 2.7 2.3 1.6-.9 2.7.9 2.7-2.3 1.6-.9 2.7-2.8-.1L12 21l-2.3-1.7-2.8.1-.9-2.7-2.3-1.6.9-2.7-.9-2.7 2.3-1.6.9-2.7 2.8.1z"/><path d="M8.8 12.2l2.2 2.2 4.2-4.4"/>)");
    case AppIconGlyph::HourglassTop:
        return QStringLiteral(
            R"(<path d="M7 3.5h10M7 20.5h10M8 3.5v3.2l4 5.3-4 5.3v3.2M16 3.5v3.2L12 12l4 5.3v3.2"/><path d="M9.5 7h5L12 10.2z" fill="#fff"/>)");
    case AppIconGlyph::ArrowForward:
        return QStringLiteral(R"(<path d="M4.5 12h15M13.5 6l6 6-6 6"/>)");
    case AppIconGlyph::ArrowDropUp:
        return QStringLiteral(R"(<path d="M7 14.5l5-5 5 5z" fill="#fff"/>)");
    case AppIconGlyph::ArrowDropDown:
        return QStringLiteral(R"(<path d="M7 9.5l5 5 5-5z" fill="#fff"/>)");
    case AppIconGlyph::UnfoldMore:
        return QStringLiteral(R"(<path d="M8 9.5l4-4 4 4M8 14.5l4 4 4-4"/>)");
    case AppIconGlyph::Business:
        return QStringLiteral(
            R"(<path d="M3.5 20.5h17M5 20.5V5.2c0-.7.5-1.2 1.2-1.2h6.6c.7 0 1.2.5 1.2 1.2v15.3M14 9.5h3.8c.7 0 1.2.5 1.2 1.2v9.8"/><path d="M8 8h3M8 11.5h3M8 15h3"/>)");
    case AppIconGlyph::MoreHorizontal:
        // The dots of MoreVertical with x and y exchanged, at the same spacing of 6.5 units.
        return QStringLiteral(
            R"(<circle cx="5.5" cy="12" r="1.5" fill="#fff" stroke="none"/><circle cx="12" cy="12" r="1.5" fill="#fff" stroke="none"/><circle cx="18.5" cy="12" r="1.5" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::PauseCircle:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M10 8.5v7M14 8.5v7"/>)");
    case AppIconGlyph::CancelOutline:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>)");
    case AppIconGlyph::ClearAll:
        return QStringLiteral(R"(<path d="M5 7.5h14M7 12h12M9 16.5h10"/>)");
    case AppIconGlyph::Sweep:
        return QStringLiteral(
            R"(<path d="M15.5 3.5l-4 7"/><path d="M8.5 10.5h7l1.5 3H7z"/><path d="M7.2 13.5l-1.7 7h13l-1.7-7M10 20.5l.6-3.5M14 20.5l-.6-3.5"/>)");
    case AppIconGlyph::CloudUpload:
        // The base of the cloud is left open between x = 8 and x = 16, where the shaft of the
        // arrow passes at x = 12. CloudDone closes the same outline.
        return QStringLiteral(
            R"(<path d="M8 18.5H6.8a4.3 4.3 0 0 1-.4-8.6 6 6 0 0 1 11.4-1.6 4.6 4.6 0 0 1-.3 10.2H16"/><path d="M12 19.5v-7M9.2 15.2L12 12.4l2.8 2.8"/>)");
    case AppIconGlyph::CloudDone:
        return QStringLiteral(
            R"(<path d="M6.8 18.5a4.3 4.3 0 0 1-.4-8.6 6 6 0 0 1 11.4-1.6 4.6 4.6 0 0 1-.3 10.2z"/><path d="M9.2 13.6l2 2 3.8-3.9"/>)");
    case AppIconGlyph::SyncProblem:
        return QStringLiteral(
            R"(<path d="M4.5 12a7 7 0 0 1 11.5-5.4M19.5 12A7 7 0 0 1 8 17.4"/><path d="M16.5 3.5v3.4h-3.4M7.5 20.5v-3.4h3.4"/><path d="M12 8.8v3.6"/><circle cx="12" cy="15.2" r="1" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::Storage:
        return QStringLiteral(
            R"(<rect x="3.5" y="4.5" width="17" height="6" rx="1.5"/><rect x="3.5" y="13.5" width="17" height="6" rx="1.5"/><circle cx="7" cy="7.5" r=".9" fill="#fff" stroke="none"/><circle cx="7" cy="16.5" r=".9" fill="#fff" stroke="none"/>)");
    case AppIconGlyph::CheckBox:
        return QStringLiteral(
            R"(<rect x="4" y="4" width="16" height="16" rx="2.5"/><path d="M8 12.2l2.8 2.8L16.2 9.5"/>)");
    case AppIconGlyph::ViewList:
        return QStringLiteral(
            R"(<path d="M8.5 6.5h12M8.5 12h12M8.5 17.5h12"/><path d="M3.5 6.5h1.5M3.5 12h1.5M3.5 17.5h1.5"/>)");
    case AppIconGlyph::GridView:
        return QStringLiteral(
            R"(<rect x="4" y="4" width="6.5" height="6.5" rx="1.2"/><rect x="13.5" y="4" width="6.5" height="6.5" rx="1.2"/><rect x="4" y="13.5" width="6.5" height="6.5" rx="1.2"/><rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.2"/>)");
    case AppIconGlyph::Checklist:
        return QStringLiteral(
            R"(<path d="M3.5 7l1.8 1.8 3.2-3.6M3.5 15l1.8 1.8 3.2-3.6"/><path d="M11.5 7.5h9M11.5 15.5h9"/>)");
    case AppIconGlyph::History:
        return QStringLiteral(
            R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3L4.5 9"/><path d="M4.5 4.5V9H9M12 8v4.5l3 2"/>)");
    case AppIconGlyph::Event:
        return QStringLiteral(
            R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v3.5M15.5 3.5v3.5"/><path d="M13.5 14h3v3h-3z"/>)");
    case AppIconGlyph::FolderMove:
        return QStringLiteral(
            R"(<path d="M3 7.2C3 6 4 5 5.2 5h4.1l2 2.2h7.5C20 7.2 21 8.2 21 9.4v7.4c0 1.2-1 2.2-2.2 2.2H5.2C4 19 3 18 3 16.8z"/><path d="M8.5 13h6.5M12.5 10.5l2.5 2.5-2.5 2.5"/>)");
    case AppIconGlyph::Link:
        return QStringLiteral(
            R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1.2 1.2"/><path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1.2-1.2"/>)");
    case AppIconGlyph::LinkOff:
        return QStringLiteral(
            R"(<path d="M13.5 6.5l.5-.5a4 4 0 0 1 5.7 5.7l-1.7 1.7M10.5 17.5l-.5.5a4 4 0 0 1-5.7-5.7l1.7-1.7"/><path d="M3.5 3.5l17 17M8.5 3v2.5M3 8.5h2.5M15.5 21v-2.5M21 15.5h-2.5"/>)");
    case AppIconGlyph::Comment:
        return QStringLiteral(
            R"(<path d="M4 5.5C4 4.7 4.7 4 5.5 4h13c.8 0 1.5.7 1.5 1.5v9c0 .8-.7 1.5-1.5 1.5H9l-5 4z"/><path d="M8 9h8M8 12h5"/>)");
    case AppIconGlyph::Sort:
        return QStringLiteral(R"(<path d="M4 7h16M4 12h11M4 17h6"/>)");
    case AppIconGlyph::Infinity:
        return QStringLiteral(
            R"(<path d="M12 12c-1.7-2.3-3.3-3.5-5-3.5a3.5 3.5 0 0 0 0 7c1.7 0 3.3-1.2 5-3.5s3.3-3.5 5-3.5a3.5 3.5 0 0 1 0 7c-1.7 0-3.3-1.2-5-3.5z"/>)");
    case AppIconGlyph::PieChart:
        return QStringLiteral(R"(<path d="M11 4.1a8 8 0 1 0 8.9 8.9H11z"/><path d="M14 3.5a7 7 0 0 1 6.5 6.5H14z"/>)");
    case AppIconGlyph::Category:
        return QStringLiteral(
            R"(<path d="M12 3.5l4.2 7H7.8z"/><circle cx="17" cy="17" r="3.5"/><rect x="3.8" y="13.5" width="7" height="7" rx="1"/>)");
    case AppIconGlyph::FolderZip:
        return QStringLiteral(
            R"(<path d="M3 7.2C3 6 4 5 5.2 5h4.1l2 2.2h7.5C20 7.2 21 8.2 21 9.4v7.4c0 1.2-1 2.2-2.2 2.2H5.2C4 19 3 18 3 16.8z"/><path d="M14 9v1.5M14 12v1.5M13 15h2v2h-2z"/>)");
    }
    // Reached by a value that has no case above: its SVG has no content, and the icon comes out as
    // a transparent square.
    return {};
}

QByteArray svgFor(AppIconGlyph glyph)
{
    // The elements inherit these attributes unless they set their own, so the line width of the
    // whole icon set is decided here. It scales with the icon: 1.8 pixels at a side of 24, 1.2 at
    // 16, 3.6 at 48.
    return QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">%1</svg>)")
        .arg(body(glyph))
        .toUtf8();
}
} // namespace

namespace app_icon_outline {

// The white outline at `side` device pixels. The result has the same size and format whether or
// not the SVG could be read, and a failure gives a transparent square rather than a null image, so
// callers need no check. `side` must be at least 1, as a QImage of no size is null.
QImage rendered(AppIconGlyph glyph, int side)
{
    // Read through Qt's SVG image format plug-in rather than QSvgRenderer, so that the
    // small program painting the first frame does not link the SVG library: its glyphs
    // are stored, and the library is loaded the first time one is not.
    QImage image;
    if (glyph != AppIconGlyph::None) {
        QByteArray svg = svgFor(glyph);
        // The buffer refers to `svg` and the reader to the buffer, without taking a copy, so the
        // three must be declared in this order and live until read() is done. The reader opens the
        // buffer itself.
        QBuffer buffer(&svg);
        QImageReader reader(&buffer, "svg");
        // Set before read(), so that the paths are rasterised at the final size rather than drawn
        // small and enlarged. At a side of 48, one unit of the grid covers two pixels.
        reader.setScaledSize(QSize(side, side));
        image = reader.read();
    }
    // A null image has an invalid format, so None and a failed read, for instance without the SVG
    // plug-in, both end up here. An image read in another format is replaced too, not converted.
    if (image.size() != QSize(side, side) || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without this the empty icon would show random
        // pixels.
        image.fill(Qt::transparent);
    }
    return image;
}

QString resourcePath(AppIconGlyph glyph, int side)
{
    // The name carries the glyph's number in the enum, not its name: number 17 at 48 pixels is
    // 17-48.kvpx. Inserting or reordering enumerators changes these numbers, and files stored
    // earlier would then show other glyphs.
    return QStringLiteral(":/assets/pixels/icons/%1-%2.kvpx").arg(static_cast<int>(glyph)).arg(side);
}

// The stored outline, or a null image when what storedPixels() gives is not exactly of this side
// and format. The null image tells pixmap() to draw the glyph itself.
QImage stored(AppIconGlyph glyph, int side)
{
    const QImage image = storedPixels(resourcePath(glyph, side));
    // The same size and format as rendered() gives, so that the tinting and the pixel ratio in
    // pixmap() work alike for both sources.
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.size() != QSize(side, side))
        return {};
    return image;
}

} // namespace app_icon_outline

// `size` is in logical pixels. QPixmap and QPixmapCache belong to the GUI thread, so this must be
// called there, as must icon() and paint(), which rely on it.
QPixmap AppIcon::pixmap(AppIconGlyph glyph, int size, const QColor& color, qreal devicePixelRatio)
{
    // The cache is shared by the whole application, hence the prefix. Each argument is part of the
    // key, and a new one that changes the picture has to join it. Glyph 17 at 24 in opaque red at
    // ratio 2 gives korvane-icon:17:24:ffff0000:2. The ratio cannot be left out: 24 at ratio 1 and
    // 12 at ratio 2 have equally many pixels but are laid out at different sizes.
    const QString key = QStringLiteral("korvane-icon:%1:%2:%3:%4")
                            .arg(static_cast<int>(glyph))
                            .arg(size)
                            .arg(color.rgba(), 8, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Rounded to whole pixels: 20 at a ratio of 1.25 gives 25, while 18 gives 22.5 and so 23,
    // which is laid out slightly larger than asked, at 18.4.
    const int side = qRound(size * devicePixelRatio);
    // Stored, the outline is mapped from the resources: copied before it is tinted.
    QImage image = app_icon_outline::stored(glyph, side).copy();
    // Copying a null image gives a null image, so a glyph not stored at this side arrives here and
    // is drawn from its SVG.
    if (image.isNull())
        image = app_icon_outline::rendered(glyph, side);
    // The block also ends the painter before the image is converted below. None has nothing to
    // tint.
    if (glyph != AppIconGlyph::None) {
        // The outline is white; tint it to the colour, alpha included.
        QPainter painter(&image);
        // Keeps the colour only where the outline has alpha, multiplying the two: an edge pixel at
        // half alpha under a half-transparent colour ends at a quarter. The default mode would
        // fill the whole square.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // Makes 48 pixels at ratio 2 count as 24 logical ones; otherwise the icon would be drawn twice
    // as large. Done before the insertion, so that a pixmap found in the cache already carries its
    // ratio.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

// An icon with pixels for ratios 1 and 2; for other ratios QIcon has only these two to work from,
// whereas paint() draws at the device's own ratio. The colour is fixed at the call, so a change of
// theme needs a new icon.
QIcon AppIcon::icon(AppIconGlyph glyph, int size, const QColor& color)
{
    QIcon icon;
    icon.addPixmap(pixmap(glyph, size, color, 1.0));
    icon.addPixmap(pixmap(glyph, size, color, 2.0));
    return icon;
}

// Draws the glyph as a square as large as the shorter side of `rect`, centred in it. Only the
// device's pixel ratio counts for the resolution: under a painter that is itself scaled, the
// pixmap is stretched.
void AppIcon::paint(QPainter& painter, AppIconGlyph glyph, const QRectF& rect, const QColor& color)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole sizes keep the number of cached pixmaps low: sides of 19.6 and 20.4 share the one for
    // 20.
    const int size = qRound(qMin(rect.width(), rect.height()));
    const QPixmap pm = pixmap(glyph, size, color, dpr);
    // Divided by 2.0 so that an odd size is centred too: 15 gives 7.5, where whole-number division
    // would give 7. In a rect at (10, 10) of 40 by 24, the size is 24, the centre (30, 22) and the
    // top left corner (18, 10).
    painter.drawPixmap(QPointF(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0), pm);
}

} // namespace korvane
