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
    addCircle,
    block,
    download,
    info,
};

QPixmap collaborationIcon(CollaborationGlyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);
CollaborationGlyph notificationGlyph(AppNotificationType type);
// The activity page's glyph of an entry type (upper-case wire values); the bell for any
// type not in its table.
CollaborationGlyph activityGlyph(const QString& type);
// The glyph of an entry type in an item's details ("Activite" tab), any letter case:
// created, changed, deleted, shared, share revoked, version made, downloaded; "info"
// for any other type.
CollaborationGlyph itemActivityGlyph(const QString& type);

} // namespace korvane
