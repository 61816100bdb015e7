/*
 * Ranks subscription tiers by their position in one ordered list, picks the highest tier named
 * among permission entries, and tests whether a user's stored tier is a business one.
 */
#include "services/auth/subscription_tier.h"

#include "services/auth/auth_user.h"

namespace korvane {

namespace tier {

const QStringList& knownTiers()
{
    static const QStringList tiers = {QStringLiteral("LIBRE"), QStringLiteral("ESSENTIEL"), QStringLiteral("PRO"),
        QStringLiteral("STANDARD"), QStringLiteral("BUSINESS"), QStringLiteral("ZENTHAR"), QStringLiteral("QUORELLE")};
    return tiers;
}

QString fromPermissions(const QStringList& permissions)
{
    static const QString prefix = QStringLiteral("tier:");
    qsizetype best = -1;
    for (const QString& permission : permissions) {
        if (!permission.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // "Tier:pro" becomes "PRO", index 2; an unknown name gives -1, which std::max never lets
        // replace a rank already found, so unknown names are ignored.
        const qsizetype rank = knownTiers().indexOf(permission.mid(prefix.size()).toUpper());
        best = std::max(best, rank);
    }
    return best < 0 ? libre : knownTiers().at(best);
}

bool isBusiness(const QString& tier)
{
    return tier == QLatin1String("BUSINESS") || tier == QLatin1String("ZENTHAR") || tier == QLatin1String("QUORELLE");
}

} // namespace tier

bool AuthUser::hasBusinessTier() const { return tier::isBusiness(tenantTier); }

} // namespace korvane
