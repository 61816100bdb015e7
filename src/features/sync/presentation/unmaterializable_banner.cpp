/*
 * Turns four counts of items that cannot be mirrored locally into one French sentence, with the
 * total first and then a part for each count above zero. A total below 1 hides the banner.
 */
#include "features/sync/presentation/unmaterializable_banner.h"

#include "features/sync/application/sync_status_state.h"

#include <QStringList>

namespace korvane {

namespace {

// Follows the French rule that 0 and 1 are singular: 1 gives "", 2 gives "s".
QString pluralOf(int count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

} // namespace

UnmaterializableBanner::UnmaterializableBanner(StateHolder<SyncStatusState>& status, QWidget* parent)
    : SyncBanner(status, AppIconGlyph::SyncProblem, &UnmaterializableBanner::textFor, parent)
{
    setObjectName(QStringLiteral("unmaterializableBanner"));
}

std::optional<QString> UnmaterializableBanner::textFor(const SyncStatusState& state)
{
    const int illegal = state.illegalNameCount;
    const int collisions = state.caseCollisionCount;
    const int tooLong = state.nameTooLongCount;
    const int links = state.symbolicLinkCount;
    // Names too long for the local disk and links in the folder are this platform's
    // forms of a name the folder cannot hold.
    const int total = illegal + collisions + tooLong + links;
    if (total < 1)
        return std::nullopt;
    QStringList parts;
    if (illegal > 0)
        parts << QStringLiteral("%1 nom%2 non autorisé%2").arg(illegal).arg(pluralOf(illegal));
    if (collisions > 0)
        parts << QStringLiteral("%1 conflit%2 de casse").arg(collisions).arg(pluralOf(collisions));
    if (tooLong > 0)
        parts << QStringLiteral("%1 nom%2 trop long%2").arg(tooLong).arg(pluralOf(tooLong));
    if (links > 0)
        parts << QStringLiteral("%1 lien%2 symbolique%2 ignoré%2").arg(links).arg(pluralOf(links));
    // With 1 illegal name and 2 links the total is 3: "3 fichiers non synchronisés localement : 1
    // nom non autorisé, 2 liens symboliques ignorés". The total and each part take their plural
    // separately.
    return QStringLiteral("%1 fichier%2 non synchronisé%2 localement : %3")
        .arg(total)
        .arg(pluralOf(total), parts.join(QStringLiteral(", ")));
}

} // namespace korvane

#include "moc_unmaterializable_banner.cpp"
