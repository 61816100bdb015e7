#pragma once

#include "design_system/theme/theme_preferences.h"
#include "features/settings/domain/product_texts.h"
#include "features/settings/presentation/update_card.h"
#include "features/settings/presentation/url_opener.h"
#include "services/auth/auth_user.h"
#include "services/update/installed_version.h"

#include <QCoroTask>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace korvane {

class ActiveDriveCubit;
class AppLockCubit;
class AuthCubit;
class BiometricService;
class ConflictsCountCubit;
class DeviceMaintenance;
class LocaleCubit;
class NotificationsPreferencesCubit;
class SettingsNavigator;
class SettingsRail;
class ThemeCubit;

// A page of another feature, built with the action that leaves it.
using SettingsPageFactory = std::function<QWidget*(std::function<void()> back)>;

struct SettingsPageDependencies {
    AuthCubit& session;
    LocaleCubit& locale;
    NotificationsPreferencesCubit& notifications;
    ThemeCubit& theme;
    ActiveDriveCubit* activeDrive = nullptr;
    AppLockCubit* appLock = nullptr;
    BiometricService* biometrics = nullptr;
    ConflictsCountCubit* conflicts = nullptr;
    // None hides the purge and the unlinking.
    DeviceMaintenance* maintenance = nullptr;
    InstalledVersionLookup version;
    UpdateCard::Check checkForUpdate;
    ProductTexts texts;
    // Routes of the application ("/storage", "/activity"): whether the page exists, and
    // opening it over the settings.
    std::function<bool(const QString&)> canOpen;
    std::function<void(const QString&)> open;
    // Pages of other features; an empty factory hides the entry that leads there.
    SettingsPageFactory makeSecurityPage;
    SettingsPageFactory makeE2eePage;
    SettingsPageFactory makeConflictsPage;
    SettingsPageFactory makeAdminPage;
    std::function<void(QWidget* context)> openPublicLink;
    // The token of a pasted invitation link (or of a bare token); none when it holds none.
    std::function<std::optional<QString>(const QString& typed)> invitationToken;
    // The invitation page of a token with the action that leaves it; without it (or
    // without invitationToken) there is no "Rejoindre une organisation".
    std::function<QWidget*(const QString& token, std::function<void()> back)> makeInvitationPage;
    UrlOpener openUrl = desktopUrlOpener();
    // The title bar's back arrow; none hides it.
    std::function<void()> onBack;
};

// The settings: account, preferences, security and advanced maintenance. From 900
// pixels of width a rail lists the four sections and one is shown at a time; narrower,
// every card follows the other in one list. The cards follow the application's holders.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;
    static inline const QString account = QStringLiteral("account");
    static inline const QString preferences = QStringLiteral("preferences");
    static inline const QString security = QStringLiteral("security");
    static inline const QString advanced = QStringLiteral("advanced");

    explicit SettingsPage(SettingsPageDependencies dependencies, QWidget* parent = nullptr);
    ~SettingsPage() override;

    static QString conflictsSubtitle(int count);
    static QString appLockSubtitle(bool enabled, std::chrono::seconds timeout);
    static QString versionFooter(const QString& versionText, const QString& serviceAddress);
    static inline const QString purgeMessage = QStringLiteral(
        "Toutes les données mises en cache localement seront supprimées :\n\n"
        "  - Cache des fichiers et dossiers\n"
        "  - File de synchronisation (uploads/downloads en attente)\n"
        "  - Conflits non résolus\n"
        "  - Items épinglés (offline)\n"
        "  - État de hydratation files-on-demand\n\n"
        "Vos fichiers SUR LE SERVEUR ne sont PAS affectés. Au prochain démarrage, l'app re-synchronisera depuis "
        "zéro.\n\nCette action est irréversible.");
    static inline const QString unlinkMessage = QStringLiteral(
        "Cette action va, sur cet appareil :\n\n"
        "  - Retirer l'intégration à l'explorateur de fichiers\n"
        "  - Supprimer le dossier local synchronisé de ce compte\n"
        "  - Effacer le cache et l'état de synchronisation locaux\n"
        "  - Vous déconnecter\n\n"
        "Vos fichiers SUR LE SERVEUR ne sont PAS affectés : ils resteront accessibles depuis le web et vos autres "
        "appareils.\n\nCette action est irréversible sur cet appareil.");

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<AuthUser> user() const;
    void rebuild();
    void selectSection(const QString& key);
    QWidget* sectionBody(const QString& key);
    QWidget* buildAccountCard(const AuthUser& user);
    QWidget* buildPreferencesCard();
    QWidget* buildSecurityCard(const std::optional<AuthUser>& user);
    QWidget* buildAdvancedCard(const std::optional<AuthUser>& user);
    QWidget* buildFooter();
    void pushOwn(QWidget* page);
    void openPath(const QString& path);

    QCoro::Task<> applyTheme(ThemeMode mode);
    QCoro::Task<> confirmLogout();
    QCoro::Task<> askInvitationLink();
    QCoro::Task<> toggleBiometric(bool on);
    QCoro::Task<> confirmAndPurge();
    QCoro::Task<> confirmAndUnlinkDevice();

    SettingsPageDependencies m_deps;
    QString m_section = account;
    bool m_wide = false;
    bool m_rebuildQueued = false;
    SettingsNavigator* m_navigator;
    SettingsRail* m_rail;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace korvane
