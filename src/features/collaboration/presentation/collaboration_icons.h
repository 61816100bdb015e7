#pragma once

#include "features/collaboration/domain/app_notification.h"

#include <QColor>
#include <QPixmap>
#include <QString>

namespace korvane {

// The glyphs of the notification and activity lists, tinted at paint time.
enum class CollaborationGlyph {
    bell,
    share,
    linkOff,
    storageGauge,
    atSign,
    upload,
    bin,
    pencil,
    fileMoved,
    history,
    doubleCheck,
    filterOutlined,
    filterFilled,
    refresh,
};

QPixmap collaborationIcon(CollaborationGlyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);
CollaborationGlyph notificationGlyph(AppNotificationType type);
// The bell for any type not in the table.
CollaborationGlyph activityGlyph(const QString& type);

} // namespace korvane
