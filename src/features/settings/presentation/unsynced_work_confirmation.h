#pragma once

#include "services/cleanup/discard_confirmation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace korvane {

// Asks the user, in a destructive dialog over the window, whether the local work the
// service does not have yet may be dropped, with its counts. Closing the dialog, or a
// window that is gone, keeps the work.
//   UnsyncedWorkConfirmation confirmation(settingsPage);
//   co_await purge.purgeAll(confirmation);
class UnsyncedWorkConfirmation final : public DiscardConfirmation {
public:
    static inline const QString title = QStringLiteral("Modifications non synchronisées");
    static inline const QString confirmLabel = QStringLiteral("Supprimer quand même");

    explicit UnsyncedWorkConfirmation(QWidget* context);

    // "2 modifications locales pas encore envoyées et 1 envoi en attente seront perdus. …"
    static QString message(const UnsyncedLocalWork& work);

    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork work) override;

private:
    QPointer<QWidget> m_context;
};

} // namespace korvane
