#pragma once

#include "design_system/support/app_icon.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <optional>

namespace korvane {

// The plan badge of a subscription tier (compared exactly, case included).
struct StoragePlanBadge {
    QString label;
    AppIconGlyph glyph = AppIconGlyph::Cloud;
    QColor color;
};
StoragePlanBadge storagePlanBadge(const QString& tier);

// The top tier has nowhere to go: no upgrade card.
bool storageTierCanUpgrade(const QString& tier);

// Where the upgrade card leads; none when the build's address cannot be used.
struct StorageUpgradeSettings {
    QString salesEmail;
    QString billingUrl; // scheme and host; only HTTPS is opened
    QString bankingZone;
};
struct StorageUpgradeRoad {
    bool sales = false; // the business tier writes to the sales team
    QString title;
    QString text;
    QString button;
    AppIconGlyph buttonGlyph = AppIconGlyph::OpenInNew;
    std::optional<QUrl> target;
    QString failureText;
};
StorageUpgradeRoad storageUpgradeRoad(const QString& tier, const StorageUpgradeSettings& settings);

// ratio × 100 rounded, halves away from zero.
int storagePercent(double ratio);

} // namespace korvane
