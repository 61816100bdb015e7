/*
 * Words and asks the question whether local work that was not yet sent may be lost. The counts
 * become one French sentence, shown in a destructive confirmation dialog, and only an explicit yes
 * gives true.
 */
#include "features/settings/presentation/unsynced_work_confirmation.h"

#include "design_system/controls/app_dialog.h"

#include <QStringList>
#include <optional>

namespace korvane {

namespace {

QString countedEdits(qint64 count)
{
    return count == 1 ? QStringLiteral("1 modification locale pas encore envoyée")
                      : QStringLiteral("%1 modifications locales pas encore envoyées").arg(count);
}

QString countedUploads(qint64 count)
{
    return count == 1 ? QStringLiteral("1 envoi en attente") : QStringLiteral("%1 envois en attente").arg(count);
}

} // namespace

UnsyncedWorkConfirmation::UnsyncedWorkConfirmation(QWidget* context)
    : m_context(context)
{
}

// Expects at least one positive count, as the sentence has no subject otherwise. Two edits and one
// upload give "2 modifications locales pas encore envoyées et 1 envoi en attente seront perdus".
QString UnsyncedWorkConfirmation::message(const UnsyncedLocalWork& work)
{
    QStringList parts;
    if (work.unpushedEdits > 0)
        parts.append(countedEdits(work.unpushedEdits));
    if (work.queuedUploads > 0)
        parts.append(countedUploads(work.queuedUploads));
    // "modification" is feminine and "envoi" masculine; together they agree in the masculine.
    const bool single = work.unpushedEdits + work.queuedUploads == 1;
    // Without uploads only edits are named: one edit gives "sera perdue", two give "seront
    // perdues".
    const bool feminine = work.queuedUploads == 0;
    QString lost = single ? QStringLiteral(" sera perdu") : QStringLiteral(" seront perdus");
    if (feminine)
        lost = single ? QStringLiteral(" sera perdue") : QStringLiteral(" seront perdues");
    return parts.join(QStringLiteral(" et ")) + lost
        + QStringLiteral(". Ce travail n'existe que sur ce PC : le service ne l'a pas encore reçu.");
}

QCoro::Task<bool> UnsyncedWorkConfirmation::confirmDiscard(UnsyncedLocalWork work)
{
    // Without a widget to ask on, the answer is the same as a refusal.
    if (!m_context)
        co_return false;
    const QString text = message(work);
    const std::optional<bool> answer = co_await AppDialog::destructiveConfirm(m_context, title, text, confirmLabel);
    co_return answer.value_or(false);
}

} // namespace korvane
