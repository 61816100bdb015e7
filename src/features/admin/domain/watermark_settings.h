#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace korvane {

// The tenant's PDF watermark; the service applies it to previews and downloads.
struct WatermarkSettings {
    bool enabled = false;
    QString text = QStringLiteral("CONFIDENTIEL");
    double opacity = 0.3; // 0 to 1
    QString position = QStringLiteral("DIAGONAL"); // "DIAGONAL", "CENTER", "TILED" or what the service holds

    bool operator==(const WatermarkSettings&) const = default;

    // Absent members take their defaults; the opacity is clamped to 0..1.
    static WatermarkSettings fromJson(const QJsonObject& json);
    // "enabled", "text", "opacity", "position" in this order.
    QByteArray toJson() const;

    WatermarkSettings withEnabled(bool value) const;
    WatermarkSettings withText(QString value) const;
    WatermarkSettings withOpacity(double value) const;
    WatermarkSettings withPosition(QString value) const;
};

} // namespace korvane
