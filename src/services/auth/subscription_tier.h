#pragma once

#include <QString>
#include <QStringList>

namespace korvane::tier {

inline const QString libre = QStringLiteral("LIBRE");

// Every known tier, lowest first.
const QStringList& knownTiers();

// The tier granted by profile permissions: each "tier:<name>" entry, in any letter
// case, names a tier; when several name known tiers, the one latest in knownTiers()
// wins; none gives "LIBRE".
QString fromPermissions(const QStringList& permissions);

// BUSINESS, ZENTHAR and QUORELLE, exactly as written (a claim keeps its own case).
bool isBusiness(const QString& tier);

} // namespace korvane::tier
