#pragma once

#include "design_system/controls/app_list_tile.h"
#include "features/e2ee/domain/user_public_key.h"

namespace korvane {

class AppIconButton;

// One registered key: its icon (crossed out once revoked), title, algorithm and dates,
// and for an active key that can be addressed, the revoke button.
class E2eeKeyRow : public AppListTile {
    Q_OBJECT
public:
    explicit E2eeKeyRow(const UserPublicKey& key, QWidget* parent = nullptr);

    const UserPublicKey& key() const { return m_key; }
    // Null for a revoked key and for a key listed without a fingerprint.
    AppIconButton* revokeButton() const { return m_revoke; }

Q_SIGNALS:
    void revokeRequested(const QString& fingerprint);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolorIcon();

    UserPublicKey m_key;
    AppIconButton* m_revoke = nullptr;
};

} // namespace korvane
