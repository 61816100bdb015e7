/*
 * Renders a tray icon's SVG resource into one transparent pixmap per size and gathers them in a
 * QIcon.
 */
#include "desktop/tray_icon_art.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace korvane {

QString TrayIconArt::resourcePath(const QString& stem)
{
    return QStringLiteral(":/tray/%1.svg").arg(stem);
}

QIcon TrayIconArt::icon(const QString& stem)
{
    QSvgRenderer renderer(resourcePath(stem));
    QIcon icon;
    // A missing or unreadable file gives a null icon instead of blank pixmaps.
    if (!renderer.isValid())
        return icon;
    for (const int side : { 16, 22, 24, 32, 48, 64, 128 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting ends before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace korvane
