/*
 * Holds the security views' glyphs as inline SVG text and turns one into a pixmap on request. The
 * glyph selects a string literal, which goes with the colour, size and pixel ratio to the shared
 * SVG tinting helper; nothing is cached here, so each call renders again.
 */
#include "features/security/presentation/security_icons.h"

#include "design_system/support/tinted_svg.h"

namespace korvane {

namespace {

// Outline glyphs on a 24-unit grid; "currentColor" is replaced by the tint.
const char* glyphSvg(SecurityGlyph glyph)
{
    // There is no default label, so compilers that check enum switches can point out a glyph added
    // without its drawing.
    switch (glyph) {
    case SecurityGlyph::lock:
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><rect x="4.5" y="10.5" width="15" height="10.5" rx="2.5"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/><path d="M12 14.6v2.6"/></svg>)";
    case SecurityGlyph::fingerprint:
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"><path d="M5.6 6.8A8 8 0 0 1 20 11.5"/><path d="M4 11.5a8 8 0 0 1 .6-3"/><path d="M7 18.5c.7-1.6 1-3.4 1-5.3a4 4 0 0 1 8 0c0 1.2-.1 2.3-.3 3.4"/><path d="M12 13.2c0 2.8-.6 5.4-1.8 7.6"/><path d="M14.9 19.9c.3-.8.6-1.7.8-2.6"/><path d="M4.3 15.5c.5-.9.7-1.9.7-3"/><path d="M19.6 15.2c.3-1.2.4-2.4.4-3.7"/></svg>)";
    case SecurityGlyph::warning:
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><path d="M10.3 3.9 2.4 17.6A2 2 0 0 0 4.1 20.6h15.8a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z"/><path d="M12 9.2v4.6"/><path d="M12 17.2h.01"/></svg>)";
    case SecurityGlyph::close:
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M6 6l12 12M18 6 6 18"/></svg>)";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

} // namespace

QPixmap securityIcon(SecurityGlyph glyph, const QColor& color, int size, qreal devicePixelRatio)
{
    return tintedSvgPixmap(QByteArray(glyphSvg(glyph)), color, size, devicePixelRatio);
}

} // namespace korvane
