#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/domain/share_permission.h"
#include "features/sharing/presentation/share_overlay.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;

namespace korvane {

class AppButton;
class AppTextField;
class ShareHubController;

// Invites people outside the organisation by address in one step: several addresses, one
// role and an optional message, sent as one batch. From 720 px of window a brand panel
// stands beside the form.
class ExternalInviteDialog : public ShareOverlay {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    static constexpr int kWideMaxWidth = 760;
    static constexpr int kNarrowMaxWidth = 520;

    ExternalInviteDialog(ShareHubController& controller, QWidget* context);

    // True when sent, false after "Annuler", none when dismissed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ShareHubController& controller);

    // The valid addresses of the field's text, split at commas, semicolons and spaces.
    static QList<QString> addressesOf(const QString& text);

protected:
    QSize cardSize(const QSize& window) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBrandPanel();
    QWidget* buildForm();
    QCoro::Task<> send();

    ShareHubController& m_controller;
    QWidget* m_brand = nullptr;
    QWidget* m_form = nullptr;
    AppTextField* m_addresses = nullptr;
    AppTextField* m_message = nullptr;
    QComboBox* m_role = nullptr;
    AppButton* m_send = nullptr;
    bool m_sending = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
