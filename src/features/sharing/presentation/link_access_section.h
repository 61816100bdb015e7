#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/application/link_access_form.h"
#include "features/sharing/domain/public_link.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QPushButton;
class QTimer;

namespace korvane {

class AppButton;
class AppSwitch;
class AppTextField;
class GeneralAccessCards;
class ItemPublicLinkCubit;
class LinkAccessError;
class ShareHubController;
class TextLabel;

// What the share dialog opens the link settings on.
enum class LinkAutoFocus { password, expiry };

// "Accès général": who may open the item without being added (restricted, an open link,
// a link with a password) and the link's settings. The form follows the link the service
// delivers, by its signature: a link republished unchanged leaves the owner's edits
// alone. Nothing is sent before "Enregistrer", except the two cards that change the link
// at once, each after asking when it removes a protection.
class LinkAccessSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCopiedFlagMs = 2000;

    LinkAccessSection(ShareHubController& controller, std::optional<LinkAutoFocus> autoFocus, QWidget* parent = nullptr);
    ~LinkAccessSection() override;

private:
    QWidget* buildPanel();
    QWidget* buildPasswordBlock(QWidget* parent);
    QWidget* buildExpiryTile(QWidget* parent);
    QWidget* buildAdvanced(QWidget* parent);
    QWidget* buildButtons(QWidget* parent);

    void onLinkState();
    void applyAutoFocus();
    void loadForm(const std::optional<PublicLink>& link);
    void refresh();
    void refreshPasswordTexts();
    void refreshExpiry();
    void refreshPermission();
    const std::optional<PublicLink>* loadedLink() const;
    std::optional<PublicLink> activeLink() const;
    GeneralAccessMode effectiveMode() const;
    bool busy() const;
    LinkAccessForm currentForm() const;
    void restoreForm(const LinkAccessForm& form);

    void choose(GeneralAccessMode mode);
    void openPasswordSettings();
    void chooseProtected();
    QCoro::Task<> choosePublic();
    QCoro::Task<> chooseRestricted();
    void generatePassword();
    void onPasswordEdited(const QString& text);
    void onPasswordTapped();
    void pickExpiry();
    void save();
    QCoro::Task<> copyLink();
    void onSettingsNotApplied(const QString& message);

    ShareHubController& m_controller;
    ItemPublicLinkCubit& m_cubit;
    std::optional<LinkAutoFocus> m_autoFocus;
    int m_listener = 0;

    // The form.
    std::optional<GeneralAccessMode> m_pending;
    std::optional<QString> m_signature;
    std::optional<QDateTime> m_expiry;
    QString m_permission = QStringLiteral("READ");
    QString m_passwordError;
    std::optional<QString> m_generated;
    bool m_linkCopied = false;
    bool m_passwordCopied = false;
    // What "Enregistrer" sent, put back when the service did not apply it.
    std::optional<LinkAccessForm> m_submitted;

    LinkAccessError* m_error = nullptr;
    GeneralAccessCards* m_cards = nullptr;
    QWidget* m_panel = nullptr;
    QList<QPushButton*> m_segments;
    QWidget* m_passwordBlock = nullptr;
    AppTextField* m_password = nullptr;
    TextLabel* m_expiryText = nullptr;
    QWidget* m_clearExpiry = nullptr;
    AppSwitch* m_downloadBan = nullptr;
    QWidget* m_advancedBody = nullptr;
    QPushButton* m_advancedToggle = nullptr;
    AppTextField* m_maxDownloads = nullptr;
    AppSwitch* m_watermark = nullptr;
    AppSwitch* m_comments = nullptr;
    AppSwitch* m_signIn = nullptr;
    AppButton* m_copy = nullptr;
    AppButton* m_save = nullptr;
    TextLabel* m_copyHint = nullptr;
    QTimer* m_linkCopiedTimer = nullptr;
    QTimer* m_passwordCopiedTimer = nullptr;
    LifetimeGuard m_guard;
};

} // namespace korvane
