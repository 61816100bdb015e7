/*
 * Turns one set of inputs into the two ends of the status bar, as segments with French texts. The
 * drive and quota segments are always present at the leading end, while pins and selection appear
 * only when their count is above zero. The sync segment comes last and may be absent, when nothing
 * certain can be said. The helpers keep no state, so the caller builds a new model whenever an
 * input changes.
 */
#include "features/files/application/files_status_bar_model.h"

#include "core/utils/format_bytes.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korvane {

namespace {

using Segment = FilesStatusSegment;

// French takes the plural from 2 on: 0 and 1 add nothing, 2 adds "s".
QString plural(qsizetype count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

// A personal drive shows a fixed label and its name is ignored; an organization's drive shows its
// name, or a generic label when that is empty.
Segment driveSegment(const std::optional<FilesStatusBarInputs::DriveSummary>& drive)
{
    if (!drive)
        return Segment { Segment::Icon::folder, QStringLiteral("Aucun drive"), QStringLiteral("Aucun drive sélectionné") };
    if (drive->personal)
        return Segment { Segment::Icon::person, QStringLiteral("Drive personnel"), QStringLiteral("Drive actif") };
    const QString name = drive->name.isEmpty() ? QStringLiteral("Drive organisation") : drive->name;
    return Segment { Segment::Icon::business, name, QStringLiteral("Drive actif") };
}

// The cases run from no summary to a full one: unknown, not configured, unlimited, then measured.
// The first three return early with the normal tone, so only a measured quota can warn.
Segment quotaSegment(const std::optional<FilesQuotaSummary>& quota)
{
    if (!quota)
        return Segment { Segment::Icon::storage, QStringLiteral("Quota : —"), QStringLiteral("Quota non disponible") };
    if (!quota->configured) {
        return Segment { Segment::Icon::storage, QStringLiteral("Quota : —"),
            QStringLiteral("Aucun quota d'organisation configure") };
    }
    if (!quota->allowedBytes) {
        return Segment { Segment::Icon::storage, formatBytes(quota->usedBytes) + QStringLiteral(" / Illimite"),
            QStringLiteral("Stockage illimite") };
    }
    // The unlimited case has returned above, so the optional holds a value here; that value may
    // still be 0 or less.
    const qint64 allowed = *quota->allowedBytes;
    // As the quota summary reads it: within 0 to 1, and 0 without an allowance above 0.
    const double ratio = allowed > 0 ? std::clamp(double(quota->usedBytes) / double(allowed), 0.0, 1.0) : 0.0;
    // With 950 bytes used of 1000 the ratio is 0.95: the label ends in "(95%)" and, at the default
    // warningRatio of 0.9, the tone is a warning. With 1500 used the ratio is held at 1, shown as
    // 100%, in the error tone. The percentage is rounded for display only: 0.976 reads 98% yet
    // stays below kFullRatio.
    Segment segment { Segment::Icon::storage,
        formatBytes(quota->usedBytes) + QStringLiteral(" / ") + formatBytes(allowed) + QStringLiteral(" (")
            + QString::number(ratio * 100.0, 'f', 0) + QStringLiteral("%)"),
        QStringLiteral("Quota utilise") };
    // Full wins over a warning threshold set above it.
    if (ratio >= FilesStatusBarModel::kFullRatio)
        segment.tone = Segment::Tone::error;
    else if (ratio >= quota->warningRatio)
        segment.tone = Segment::Tone::warning;
    return segment;
}

// The size is left out when it is 0: 2 items without bytes read "2 elements selectionnes", with no
// dash after it.
Segment selectionSegment(qsizetype count, qint64 bytes)
{
    QString label = QString::number(count) + QStringLiteral(" element") + plural(count) + QStringLiteral(" selectionne")
        + plural(count);
    if (bytes > 0)
        label += QStringLiteral(" — ") + formatBytes(bytes);
    return Segment { Segment::Icon::checkBox, label, QStringLiteral("Éléments sélectionnés") };
}

// Offline, error and paused each decide the segment alone, whatever the uploads or unsynced items.
// Only idle and syncing go on to the rules below the switch. An empty result means the bar shows
// no sync segment.
std::optional<Segment> syncSegment(const FilesStatusBarInputs& inputs)
{
    switch (inputs.sync) {
    case FilesStatusBarInputs::Sync::offline:
        return Segment { Segment::Icon::cloudOff, QStringLiteral("Hors ligne"),
            QStringLiteral("Vous verrez la dernière version connue") };
    case FilesStatusBarInputs::Sync::error:
        // A failed cycle says so; otherwise the bar names what is wrong.
        if (!inputs.syncErrorTitle && inputs.syncProblem) {
            return Segment { Segment::Icon::syncProblem, *inputs.syncProblem, QStringLiteral("Cliquer pour reessayer"),
                Segment::Tone::error, Segment::Action::syncNow };
        }
        // Reached with an error title, or with neither title nor problem. The title goes in the
        // tooltip and replaces the invitation to retry, but the segment still carries the syncNow
        // action.
        return Segment { Segment::Icon::syncProblem, QStringLiteral("Erreur de synchronisation"),
            inputs.syncErrorTitle.value_or(QStringLiteral("Cliquer pour reessayer")), Segment::Tone::error,
            Segment::Action::syncNow };
    case FilesStatusBarInputs::Sync::paused:
        // The local folder does not follow: the banner above the list says why and asks.
        return Segment { Segment::Icon::syncProblem, inputs.syncProblem.value_or(QStringLiteral("Synchronisation en pause")),
            QStringLiteral("Voir le bandeau au-dessus de la liste des fichiers"), Segment::Tone::warning };
    case FilesStatusBarInputs::Sync::idle:
    case FilesStatusBarInputs::Sync::syncing:
        break;
    }
    // Both conditions matter: uploads still running while sync is idle count as work in progress
    // and take the label further down, as does the syncing state without uploads.
    if (inputs.sync == FilesStatusBarInputs::Sync::idle && inputs.activeUploads == 0) {
        // Before the drive is loaded and a first pass has looked, what waits to be sent
        // is not known yet: nothing is claimed.
        if (!inputs.drive || !inputs.syncSettled)
            return std::nullopt;
        // Up to date only when nothing is left aside; the details say why each is.
        if (inputs.unsyncedCount > 0) {
            const int count = inputs.unsyncedCount;
            return Segment { Segment::Icon::syncProblem,
                QString::number(count) + QStringLiteral(" élément") + plural(count)
                    + QStringLiteral(" non synchronisé") + plural(count),
                inputs.unsyncedReasons.join(QLatin1Char('\n')), Segment::Tone::warning };
        }
        return Segment { Segment::Icon::cloudDone, QStringLiteral("Vos fichiers sont à jour"),
            QStringLiteral("Tout est synchronisé") };
    }
    // Syncing with 0 uploads reads "Synchronisation…"; 1 upload gives "Synchronisation de 1
    // element…" and 3 give "Synchronisation de 3 elements…".
    const QString label = inputs.activeUploads == 0
        ? QStringLiteral("Synchronisation…")
        : QStringLiteral("Synchronisation de ") + QString::number(inputs.activeUploads) + QStringLiteral(" element")
            + plural(inputs.activeUploads) + QStringLiteral("…");
    return Segment { Segment::Icon::sync, label, QStringLiteral("Voir le panneau de transferts"),
        Segment::Tone::normal, Segment::Action::openTransfers };
}

} // namespace

FilesStatusBarModel FilesStatusBarModel::build(const FilesStatusBarInputs& inputs)
{
    // Segments keep the order in which they are appended, so moving a line here moves it on the
    // bar.
    FilesStatusBarModel model;
    model.leading.append(driveSegment(inputs.drive));
    model.leading.append(quotaSegment(inputs.quota));
    if (inputs.pinnedCount > 0) {
        model.leading.append(
            { Segment::Icon::offlinePin, QString::number(inputs.pinnedCount) + QStringLiteral(" hors ligne"),
                QStringLiteral("Elements gardes sur cet appareil (disponibles hors ligne)") });
    }
    if (inputs.selectedCount > 0)
        model.trailing.append(selectionSegment(inputs.selectedCount, inputs.selectedBytes));
    if (std::optional<Segment> sync = syncSegment(inputs))
        model.trailing.append(std::move(*sync));
    return model;
}

} // namespace korvane
