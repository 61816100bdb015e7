/*
 * Words the French texts of the sharing screens from shares, recipients and batch failures. The
 * functions are pure formatting: they keep no state between calls and can be called in any order.
 * Names coming from outside pass through the displayName() family in the batch and access texts,
 * while the group, facepile and initials helpers use their input as given.
 */
#include "features/sharing/presentation/share_texts.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/first_grapheme.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvane::share_texts {

QString emailNotice(int staged, int collective)
{
    // A single recipient is settled first, so the plural texts below serve other counts. With
    // three staged, 0 collective gives "ces 3 destinataires", 3 gives "ces 3 groupes", and 1 gives
    // the mixed text that mentions group members.
    if (staged == 1)
        return collective == 1 ? QStringLiteral("Un e-mail d'invitation sera envoyé à chaque membre de ce groupe.")
                               : QStringLiteral("Un e-mail d'invitation sera envoyé à ce destinataire.");
    if (collective == 0)
        return QStringLiteral("Un e-mail d'invitation sera envoyé à ces %1 destinataires.").arg(staged);
    if (collective == staged)
        return QStringLiteral("Un e-mail d'invitation sera envoyé aux membres de ces %1 groupes.").arg(staged);
    return QStringLiteral("Un e-mail d'invitation sera envoyé à ces %1 destinataires (chaque membre des groupes compris).")
        .arg(staged);
}

QString partialFailureMessage(const QList<BatchShareFailure>& failures, const QList<StagedRecipient>& staged)
{
    QStringList lines;
    lines.append(failures.size() == 1
            ? QStringLiteral("1 destinataire n'a pas pu être ajouté :")
            : QStringLiteral("%1 destinataires n'ont pas pu être ajoutés :").arg(failures.size()));
    for (const BatchShareFailure& failure : failures) {
        // The identifier stands in when no staged recipient matches, so each failure still gets
        // its line.
        QString name = quotedName(failure.recipientId);
        for (const StagedRecipient& recipient : staged) {
            if (recipient.id == failure.recipientId) {
                name = quotedName(recipient.displayName);
                break;
            }
        }
        if (!failure.message.trimmed().isEmpty())
            name += QStringLiteral(" — ") + displayNameWrapping(failure.message.trimmed());
        lines.append(name);
    }
    return lines.join(QLatin1Char('\n'));
}

QString accessName(const Share& share)
{
    const QString name = displayName(share.principalName());
    if (share.principalType() != SharePrincipalType::externalEmail)
        return name;
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    // A name without "@", or starting with it, is kept whole; cutting at position 0 would leave
    // nothing to show.
    return at > 0 ? name.left(at) : name;
}

QString expiryDate(const QDateTime& time)
{
    // The conversion can change the day: 23:30 UTC on 31/12 reads as 01/01 at UTC+1.
    return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QString> accessSubtitle(const Share& share)
{
    QStringList parts;
    switch (share.principalType()) {
    case SharePrincipalType::externalEmail:
        parts.append(displayName(share.principalName()));
        break;
    case SharePrincipalType::group:
        parts.append(QStringLiteral("Groupe"));
        break;
    case SharePrincipalType::circle:
        parts.append(QStringLiteral("Cercle"));
        break;
    default:
        break;
    }
    if (share.disableDownload)
        parts.append(QStringLiteral("Téléchargement interdit"));
    if (share.expiresAt)
        parts.append(QStringLiteral("Expire le ") + expiryDate(*share.expiresAt));
    // Reached by a principal of another type with neither a download ban nor an expiry; nullopt
    // lets the caller tell this from a text.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" • "));
}

QString groupSubtitle(std::optional<qint64> memberCount, const std::optional<QString>& description)
{
    // An unknown count is shown as "0 membres"; the singular is kept for exactly 1.
    const qint64 count = memberCount.value_or(0);
    QString text = QString::number(count) + (count == 1 ? QStringLiteral(" membre") : QStringLiteral(" membres"));
    if (description && !description->isEmpty())
        text += QStringLiteral(" · ") + *description;
    return text;
}

QString facepileSummary(const QList<QString>& labels)
{
    if (labels.isEmpty())
        return QString();
    if (labels.size() == 1)
        return labels.first();
    if (labels.size() == 2)
        return labels.first() + QStringLiteral(" et 1 autre");
    // The first label is already named, hence the minus one. arg() applies to the literal alone,
    // so a "%1" inside a label is left untouched.
    return labels.first() + QStringLiteral(" et %1 autres").arg(labels.size() - 1);
}

QString recipientInitials(const QString& name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Runs of spaces give no empty words, so parts.first() has a first character to take: "jean
    // paul martin" becomes "JP".
    const QStringList parts = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    QString initials = firstGrapheme(parts.first());
    if (parts.size() >= 2)
        initials += firstGrapheme(parts.at(1));
    return initials.toUpper();
}

} // namespace korvane::share_texts
