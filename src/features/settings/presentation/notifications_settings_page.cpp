/*
 * Shows the notification choices as switches and keeps them in step with the preferences holder. A
 * flipped switch goes through writePreference to one of the holder's setters; the holder's
 * stateChanged then calls refresh, which copies the state back into the widgets. A setter that
 * throws leads to the same refresh, so the switch falls back to the stored value. The holder is
 * kept by reference and must outlive the page.
 */
#include "features/settings/presentation/notifications_settings_page.h"

#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/text_label.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/settings/presentation/preference_write.h"

#include <QVBoxLayout>

namespace korvane {

namespace {

// Leaves the switch position unset: refresh gives it, so the holder stays the one source of the
// values shown.
AppListTile* notificationSwitchTile(const QString& key, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* tile = new AppListTile(title, AppListTileVariant::WithSwitch, parent);
    tile->setObjectName(key);
    tile->setSubtitle(subtitle);
    return tile;
}

} // namespace

NotificationsSettingsPage::NotificationsSettingsPage(
    NotificationsPreferencesCubit& preferences, std::function<void()> onBack, QWidget* parent)
    : SettingsFrame(QStringLiteral("Notifications"), std::move(onBack), parent)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("notificationsSettingsPage"));
    auto* notice = new QWidget;
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->setContentsMargins(16, 8, 16, 8);
    noticeColumn->addWidget(new TextLabel(QStringLiteral("Préférences appliquées sur cet appareil"),
        TextLevel::titleSmall, TextTone::standard, notice));
    noticeColumn->addWidget(TextLabel::paragraph(
        QStringLiteral("Ces réglages pilotent les notifications affichées par l'application sur ce poste (badge et "
                       "alertes système). Ils sont enregistrés localement : la synchronisation de vos préférences "
                       "entre appareils arrivera dans une prochaine version."),
        TextLevel::bodySmall, TextTone::muted, notice));
    AppCard* noticeCard = settingsCard(QString(), { notice }, this);
    // settingsCard makes outlined cards, so the tint that sets this notice apart from the switches
    // is applied afterwards.
    noticeCard->setVariant(AppCardVariant::Tonal);
    column()->addWidget(noticeCard);

    // The subtitle starts empty because its text depends on the switch; refresh writes it.
    m_global = notificationSwitchTile(QStringLiteral("notifGlobal"), QStringLiteral("Activer les notifications"), {}, nullptr);
    column()->addWidget(settingsCard(QString(), { m_global }, this));

    m_shares = notificationSwitchTile(QStringLiteral("notifShares"), QStringLiteral("Partages"),
        QStringLiteral("Quand un fichier ou dossier est partagé avec vous"), nullptr);
    m_downloads = notificationSwitchTile(QStringLiteral("notifDownloads"), QStringLiteral("Téléchargements"),
        QStringLiteral("Quand un téléchargement se termine (à venir)"), nullptr);
    m_activity = notificationSwitchTile(QStringLiteral("notifActivity"), QStringLiteral("Activité collaborative"),
        QStringLiteral("Commentaires, mentions, modifications partagées"), nullptr);
    m_quotas = notificationSwitchTile(QStringLiteral("notifQuotas"), QStringLiteral("Alertes quota"),
        QStringLiteral("Quand votre stockage approche de la limite"), nullptr);
    // Two headers with the same text share this place in the card, and refresh shows exactly one
    // of them. Both need the same margins, or the rows below would shift when the master switch
    // changes.
    m_categoriesHeader = new TextLabel(
        QStringLiteral("Catégories de notifications"), TextLevel::titleSmall, TextTone::primary, nullptr);
    m_categoriesHeader->setObjectName(QStringLiteral("categoriesHeader"));
    m_categoriesHeader->setContentsMargins(16, 8, 16, 4);
    // The same header in the muted colour, shown while the categories cannot be changed.
    m_fadedCategoriesHeader = new TextLabel(
        QStringLiteral("Catégories de notifications"), TextLevel::titleSmall, TextTone::muted, nullptr);
    m_fadedCategoriesHeader->setObjectName(QStringLiteral("fadedCategoriesHeader"));
    m_fadedCategoriesHeader->setContentsMargins(16, 8, 16, 4);
    column()->addWidget(settingsCard(QString(),
        { m_categoriesHeader, m_fadedCategoriesHeader, m_shares, m_downloads, m_activity, m_quotas }, this));
    column()->addStretch(1);

    // Ties a tile to one setter, passed as a member pointer. The inner lambdas copy what they
    // need, because bind's own parameters are gone by the time a switch is flipped; the label only
    // serves the log line of a failed write.
    const auto bind = [this](AppListTile* tile, const QString& what, void (NotificationsPreferencesCubit::*set)(bool)) {
        connect(tile, &AppListTile::toggled, this, [this, what, set](bool on) {
            writePreference(what, [this, set, on] { (m_preferences.*set)(on); }, [this] { refresh(); });
        });
    };
    bind(m_global, QStringLiteral("notifications"), &NotificationsPreferencesCubit::setGlobal);
    bind(m_shares, QStringLiteral("partages"), &NotificationsPreferencesCubit::setShares);
    bind(m_downloads, QStringLiteral("téléchargements"), &NotificationsPreferencesCubit::setDownloads);
    bind(m_activity, QStringLiteral("activité"), &NotificationsPreferencesCubit::setActivity);
    bind(m_quotas, QStringLiteral("quotas"), &NotificationsPreferencesCubit::setQuotas);
    // Changes made elsewhere, such as the push switch of the main settings page, arrive here as
    // well.
    connect(&m_preferences, &StateHolderBase::stateChanged, this, &NotificationsSettingsPage::refresh);
    // The signal covers later changes only, so the first values are drawn by hand. This must come
    // last: refresh uses the tiles and both headers without checking them.
    refresh();
}

// Redraws everything from the current state instead of taking one changed value, which lets the
// first display, a state change and a failed write share it.
void NotificationsSettingsPage::refresh()
{
    const NotificationsPreferencesState& state = m_preferences.state();
    m_global->setSwitchValue(state.globalEnabled);
    m_global->setSubtitle(state.globalEnabled ? QStringLiteral("Vous recevrez les notifications selon vos catégories.")
                                              : QStringLiteral("Aucune notification ne sera affichée."));
    m_categoriesHeader->setVisible(state.globalEnabled);
    m_fadedCategoriesHeader->setVisible(!state.globalEnabled);
    // A category keeps its own value whatever the master switch says. With the master off and
    // shares on, the shares tile still shows on but is disabled; turning the master on again
    // enables it with that value intact.
    const std::pair<AppListTile*, bool> categories[] = {
        { m_shares, state.shares },
        { m_downloads, state.downloads },
        { m_activity, state.activity },
        { m_quotas, state.quotas },
    };
    for (const auto& [tile, value] : categories) {
        tile->setSwitchValue(value);
        tile->setEnabled(state.globalEnabled);
    }
}

} // namespace korvane

#include "moc_notifications_settings_page.cpp"
