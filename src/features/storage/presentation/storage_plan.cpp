/*
 * Turns a subscription tier and the upgrade settings into display data: a badge, an upgrade offer
 * and a rounded percentage. The functions keep no state and compare tiers exactly, so an unlisted
 * spelling takes a fallback branch. The offer's texts are filled in either way, but its link is
 * set only when the configured address passes the checks.
 */
#include "features/storage/presentation/storage_plan.h"

#include <cmath>

namespace korvane {

namespace {

const QColor kStoragePlanBlue(0x02, 0x88, 0xD1);

} // namespace

StoragePlanBadge storagePlanBadge(const QString& tier)
{
    if (tier == u"LIBRE")
        return { QStringLiteral("Plan Libre"), AppIconGlyph::Cloud, kStoragePlanBlue };
    if (tier == u"ESSENTIEL")
        return { QStringLiteral("Plan Essentiel"), AppIconGlyph::Cloud, kStoragePlanBlue };
    if (tier == u"PRO" || tier == u"STANDARD")
        return { QStringLiteral("Plan Standard"), AppIconGlyph::Badge, QColor(0x0C, 0x60, 0xF7) };
    if (tier == u"BUSINESS")
        return { QStringLiteral("Plan Business"), AppIconGlyph::Business, QColor(0x26, 0xA6, 0x9A) };
    // Only ZENTHAR and QUORELLE get this far and fail the upgrade test, so both share this badge.
    if (!storageTierCanUpgrade(tier))
        return { QStringLiteral("Plan Quorelle"), AppIconGlyph::Shield, QColor(0x2E, 0x7D, 0x32) };
    // An unknown tier shows its raw name: "TEAM" gives "Plan TEAM".
    return { QStringLiteral("Plan ") + tier, AppIconGlyph::Cloud, kStoragePlanBlue };
}

bool storageTierCanUpgrade(const QString& tier)
{
    return tier != u"ZENTHAR" && tier != u"QUORELLE";
}

// Every tier but BUSINESS takes the billing road, the top ones included; whether to offer an
// upgrade at all is a separate question for storageTierCanUpgrade.
StorageUpgradeRoad storageUpgradeRoad(const QString& tier, const StorageUpgradeSettings& settings)
{
    StorageUpgradeRoad road;
    if (tier == u"BUSINESS") {
        road.sales = true;
        road.title = QStringLiteral("Évolution vers Quorelle");
        road.text = QStringLiteral("Pour un déploiement on-premise dédié (ministères, banques), notre équipe "
                                   "commerciale vous accompagne.");
        road.button = QStringLiteral("Contacter le commercial");
        road.buttonGlyph = AppIconGlyph::Mail;
        road.failureText = QStringLiteral("Impossible d'ouvrir le client e-mail. Contactez ") + settings.salesEmail
            + QLatin1Char('.');
        const QString address = settings.salesEmail.trimmed();
        // A '?' in the address would start the query before the subject does, so such an address
        // leaves the target unset.
        if (!address.isEmpty() && !address.contains(QLatin1Char('?')) && !address.contains(QLatin1Char('/'))) {
            const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Demande d'évolution stockage Korvane Zenthar"));
            const QUrl mail(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + QString::fromLatin1(subject));
            road.target = mail;
        }
        return road;
    }
    road.title = QStringLiteral("Augmenter votre stockage");
    road.text = QStringLiteral("Plus d'espace, plus de partages, fonctionnalités avancées. Paiement par Mobile Money "
                               "ou virement bancaire ")
        + settings.bankingZone + QLatin1Char('.');
    road.button = QStringLiteral("Augmenter mon stockage");
    road.failureText = QStringLiteral("Impossible d'ouvrir le navigateur. Réessayez.");
    QString base = settings.billingUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl billing(base + QStringLiteral("/billing?upgrade=true&from=mobile"), QUrl::StrictMode);
    // Only the billing host of the build, over HTTPS, without user info.
    if (billing.isValid() && billing.scheme() == u"https" && !billing.host().isEmpty() && billing.userInfo().isEmpty())
        road.target = billing;
    return road;
}

int storagePercent(double ratio)
{
    // 0.125 becomes 12.5, then 13; the ratio is not clamped, so 1.2 gives 120.
    return int(std::lround(ratio * 100.0));
}

} // namespace korvane
