#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/sharing/application/item_public_link_state.h"

#include <QCoroTask>
#include <QString>
#include <exception>

namespace korvane {

class Clock;
class PublicLinkRemoteDatasource;

// The public link of one item and the changes made to it, one at a time: a change asked
// for while another runs is ignored. Once closed, the holder publishes nothing.
class ItemPublicLinkCubit : public StateHolder<ItemPublicLinkState> {
    Q_OBJECT
public:
    static inline const QString kNotAppliedMessage = QStringLiteral(
        "Ce lien a été modifié entre-temps : vos réglages n'ont pas été appliqués. Vérifiez-les puis enregistrez de "
        "nouveau.");

    ItemPublicLinkCubit(PublicLinkRemoteDatasource& remote, const Clock& clock, QObject* parent = nullptr);

    QCoro::Task<> load(QString driveId, QString itemId);
    // Creates a link when the item has no active one, else changes it, removing an expiry
    // or a download limit the settings no longer hold. True when the service took them.
    QCoro::Task<bool> save(QString driveId, QString itemId, PublicLinkSettings settings);
    // A link anyone can open: a new one with the service's defaults, or the password of
    // the active one removed.
    QCoro::Task<> makePublic(QString driveId, QString itemId);
    QCoro::Task<> revoke(QString driveId, QString itemId);

    bool isBusy() const { return m_busy; }
    const std::optional<PublicLink>* loadedLink() const;

Q_SIGNALS:
    // The item got a link from elsewhere while the settings were saved: the link was
    // reloaded and the settings were not applied.
    void settingsNotApplied(const QString& message);

private:
    bool beginChange();
    void endChange(const LifetimeGuard::Watch& exists);
    void publishFailure(const char* what, std::exception_ptr error);

    PublicLinkRemoteDatasource& m_remote;
    const Clock& m_clock;
    bool m_busy = false;
    LifetimeGuard m_loads;
    // A change outlives a close (its busy flag), so it watches the object itself.
    LifetimeGuard m_object;
};

} // namespace korvane
