#pragma once

#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/domain/batch_share_result.h"
#include "features/sharing/domain/share.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane::share_texts {

// The e-mail notice under the staged recipients, by their number and the collective ones.
QString emailNotice(int staged, int collective);
// The lines naming the recipients of a batch that could not be added, after the count.
QString partialFailureMessage(const QList<BatchShareFailure>& failures, const QList<StagedRecipient>& staged);
// The name an access is listed under: an external address up to its "@".
QString accessName(const Share& share);
// Its subtitle: the full address of an external principal, the kind of a collective
// one, the download ban and the expiry, joined with " • "; none when nothing applies.
std::optional<QString> accessSubtitle(const Share& share);
// Day/month/year with two-digit day and month, in local time.
QString expiryDate(const QDateTime& time);
// The subtitle of a group suggestion ("12 membres · description").
QString groupSubtitle(std::optional<qint64> memberCount, const std::optional<QString>& description);
// The facepile's one-line summary ("Ana et 1 autre", "Ana et 3 autres").
QString facepileSummary(const QList<QString>& labels);
// The initials of a name: first graphemes of its first two words, upper-cased; "?" for none.
QString recipientInitials(const QString& name);

} // namespace korvane::share_texts
