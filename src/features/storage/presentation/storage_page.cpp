/*
 * Shows the user's plan, quota gauge, breakdown by category, statistics and, for some tiers, an
 * upgrade card. The constructor lays out a fixed place for each part; the render methods empty
 * their own place and refill it from the current session or quota state, so they can run again at
 * any time. The first show and the refresh button start the loads, and the results come back
 * through stateChanged. The breakdown card is handed its own state holder, and the page merely
 * starts that load.
 */
#include "features/storage/presentation/storage_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/collaboration/presentation/collaboration_icons.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/presentation/quota_gauge.h"
#include "features/storage/presentation/storage_widgets.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcStoragePage, "korvane.storage.page")

namespace korvane {

namespace {

// The full limit is tested first, because a full quota normally passes the warning threshold too
// and would otherwise stay orange. Both limits are inclusive: with a warningThreshold of 0.8, a
// ratio of exactly 0.8 is already orange, provided it is below kFullRatio.
QColor storageSeverity(const QuotaSummary& summary)
{
    if (summary.ratio() >= QuotaSummary::kFullRatio)
        return QColor(0xC6, 0x28, 0x28);
    if (summary.ratio() >= summary.warningThreshold)
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x0C, 0x60, 0xF7);
}

} // namespace

StoragePage::StoragePage(StoragePageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("storagePage"));
    // An opener given by the caller is kept; the desktop's is the fallback. From here on openUrl
    // is set, so upgrade() calls it without a test.
    if (!m_deps.openUrl)
        m_deps.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Stockage"), bool(m_deps.onBack), this);
    // The callback is copied into the lambda, which therefore does not read m_deps when the button
    // is pressed.
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [back = m_deps.onBack] { back(); });
    QToolButton* reload = collaborationGlyphButton(CollaborationGlyph::refresh, QStringLiteral("Actualiser"), bar);
    reload->setObjectName(QStringLiteral("storageRefresh"));
    connect(reload, &QToolButton::clicked, this, &StoragePage::refresh);
    bar->addAction(reload);
    root->addWidget(bar);

    QVBoxLayout* column = nullptr;
    // The helper hands the column back through its last argument; the parts below are added to it,
    // and the widget it lays out becomes their parent.
    QScrollArea* scroll = storageScrollColumn(this, "storageScroll", &column);
    // The keys reach the column to scroll it: a screen reader says the page's title there.
    scroll->setAccessibleName(accessibleName());
    QWidget* columnHost = column->parentWidget();

    // Empty layouts reserve the order on the page. renderPlan() can then fill one at the top and
    // one at the bottom, in any order with the other render methods, without moving anything.
    m_plan = new QVBoxLayout;
    column->addLayout(m_plan);
    m_gauge = new QVBoxLayout;
    column->addLayout(m_gauge);

    column->addWidget(new StorageBreakdownCard(m_deps.breakdown, AppIconGlyph::Storage,
        StorageBreakdownTexts { QStringLiteral("Répartition par catégorie"), QStringLiteral("Impossible de charger la répartition"),
            QStringLiteral("Réessayer") },
        columnHost));

    // This card is kept for the life of the page and its rows are replaced, whereas the gauge card
    // is made anew at each render.
    m_statistics = storageCard(AppCardVariant::Outlined, &m_statisticsRows, columnHost, "storageStatistics");
    column->addWidget(m_statistics);
    m_upgrade = new QVBoxLayout;
    column->addLayout(m_upgrade);
    column->addStretch(1);
    root->addWidget(scroll, 1);

    connect(&m_deps.session, &StateHolderBase::stateChanged, this, &StoragePage::renderPlan);
    connect(&m_deps.summary, &StateHolderBase::stateChanged, this, &StoragePage::renderGauge);
    connect(&m_deps.summary, &StateHolderBase::stateChanged, this, &StoragePage::renderStatistics);
    // The signals report later changes only, so what the state holders already contain is drawn
    // once here.
    renderPlan();
    renderGauge();
    renderStatistics();
}

void StoragePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page comes back into view. The flag limits the automatic
    // load to the first one; after that, and also after a failed load, the refresh button is the
    // way to load again from this page.
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    refresh();
}

void StoragePage::refresh()
{
    // Neither result is read here: the two loads are started independently, and the widgets follow
    // the state holders' signals.
    fireAndForget(m_deps.summary.load(), QStringLiteral("quota du stockage"));
    fireAndForget(m_deps.breakdown.load(), QStringLiteral("répartition du stockage"));
}

void StoragePage::renderPlan()
{
    // Both places are emptied before the session is checked, so that losing the authenticated
    // state removes the badge and the upgrade card instead of leaving the former user's.
    clearCollaborationLayout(m_plan);
    clearCollaborationLayout(m_upgrade);
    const auto* authenticated = m_deps.session.as<Authenticated>();
    if (!authenticated)
        return;
    const QString tier = authenticated->user.tenantTier;
    const StoragePlanBadge badge = storagePlanBadge(tier);
    auto* pill = new QWidget(this);
    pill->setObjectName(QStringLiteral("storagePlanBadge"));
    pill->setAttribute(Qt::WA_StyledBackground);
    QColor fill = badge.color;
    fill.setAlphaF(0.12);
    QColor border = badge.color;
    border.setAlphaF(0.30);
    // The HexArgb form carries the alpha set above; the plain RGB form would give opaque colours.
    // The selector names the badge, so its icon and label do not inherit the border and
    // background.
    pill->setStyleSheet(QStringLiteral("#storagePlanBadge { background: %1; border: 1px solid %2; border-radius: 18px; }")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(pill);
    // The 20 pixels of the icon and the margins of 8 above and below make 36, and the radius of 18
    // is half of that: this gives fully round ends as long as the label is no taller than the
    // icon.
    row->setContentsMargins(16, 8, 18, 8);
    row->setSpacing(8);
    row->addWidget(storageIcon(badge.glyph, 20, badge.color, pill));
    // The style function can run after this method has returned, so it captures its own copy of
    // the colour rather than the local badge.
    const QColor color = badge.color;
    row->addWidget(storageLabel(badge.label, pill,
        [color](const AppTheme& theme) { return theme.text().titleSmall.withWeight(QFont::Bold).withColor(color); },
        "storagePlanLabel"));
    m_plan->addWidget(pill, 0, Qt::AlignHCenter);

    // The upgrade place was emptied above, so returning here leaves no card for a tier that has
    // nowhere to go.
    if (!storageTierCanUpgrade(tier))
        return;
    const StorageUpgradeRoad road = storageUpgradeRoad(tier, m_deps.upgrade);
    QVBoxLayout* body = nullptr;
    AppCard* card = storageCard(AppCardVariant::Tonal, &body, this, "storageUpgradeCard");
    body->addWidget(storageLabel(road.title, card,
        [](const AppTheme& theme) { return theme.text().titleMedium.withWeight(QFont::Bold); }, "storageUpgradeTitle"));
    body->addWidget(storageLabel(road.text, card,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); },
        "storageUpgradeText"));
    auto* button = new AppButton(road.button, AppButtonVariant::Primary, card);
    button->setObjectName(QStringLiteral("storageUpgradeButton"));
    button->setLeadingIcon(road.buttonGlyph);
    connect(button, &AppButton::clicked, this, &StoragePage::upgrade);
    body->addWidget(button, 0, Qt::AlignLeft);
    m_upgrade->addWidget(card);
}

void StoragePage::upgrade()
{
    const auto* authenticated = m_deps.session.as<Authenticated>();
    if (!authenticated)
        return;
    // The road is worked out again from the tier at the time of the click instead of being stored
    // with the card.
    const StorageUpgradeRoad road = storageUpgradeRoad(authenticated->user.tenantTier, m_deps.upgrade);
    bool opened = false;
    // The opener can come from the caller and may throw, and an exception must not leave a slot
    // into Qt's event loop. A caught one is logged, shown and ends the method, so that the second
    // message below does not follow it.
    try {
        // A road without a target counts as not opened: the opener is not called and the road's
        // own failure text is shown, the same as when the opener returns false.
        opened = road.target && m_deps.openUrl(*road.target);
    } catch (const std::exception& error) {
        qCWarning(lcStoragePage) << "Echec ouverture upgrade stockage" << error.what();
        AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir le lien."));
        return;
    }
    if (!opened)
        AppSnackbar::error(this, road.failureText);
}

void StoragePage::renderGauge()
{
    clearCollaborationLayout(m_gauge);
    const std::optional<QuotaSummary> summary = m_deps.summary.state();
    QVBoxLayout* body = nullptr;
    AppCard* card = storageCard(AppCardVariant::Outlined, &body, this, "storageGaugeCard");
    m_gauge->addWidget(card);
    // The cases are ordered so that each can rely on the ones before: no summary yet, no quota
    // configured, no limit, then a real limit. Moving the figures up would read an optional that
    // may be empty.
    if (!summary) {
        auto* ring = new ProgressRing(36, card);
        ring->setObjectName(QStringLiteral("storageGaugeLoading"));
        body->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (!summary->configured) {
        body->addWidget(storageMessage(AppIconGlyph::CloudOff,
            storageText(this, "Quota non configuré", "Quota not configured"),
            storageText(this,
                "Aucun quota d'organisation n'est configuré : le quota est attribué par l'offre de votre organisation.",
                "No organization quota is configured: the quota is assigned by your organization's plan."),
            card));
        return;
    }
    // A configured quota without a byte limit means unlimited storage, so there is no ratio to
    // draw; below this point quotaBytes has a value.
    if (!summary->quotaBytes) {
        body->addWidget(storageMessage(AppIconGlyph::Storage, storageText(this, "Stockage illimité", "Unlimited storage"),
            formatBytes(summary->usedBytes)
                + storageText(this, " utilisés — stockage illimité", " used — unlimited storage"),
            card));
        return;
    }
    const QColor severity = storageSeverity(*summary);
    body->addWidget(new StorageRing(summary->ratio(), severity, QStringLiteral("utilisé"), card), 0, Qt::AlignHCenter);
    QLabel* figures = storageLabel(formatBytes(summary->usedBytes) + QStringLiteral(" sur ") + formatBytes(*summary->quotaBytes),
        card, [](const AppTheme& theme) { return theme.text().bodyLarge; }, "storageGaugeFigures");
    figures->setAlignment(Qt::AlignHCenter);
    body->addWidget(figures);
    // isFull() chooses between the two messages and is consulted only when isWarning() holds. The
    // text takes the same severity colour as the ring.
    if (summary->isWarning()) {
        QLabel* warning = storageLabel(summary->isFull() ? QStringLiteral("Votre stockage est presque saturé.")
                                                         : QStringLiteral("Vous approchez de la limite de votre quota."),
            card, [severity](const AppTheme& theme) { return theme.text().bodySmall.withColor(severity); },
            "storageGaugeWarning");
        warning->setAlignment(Qt::AlignHCenter);
        body->addWidget(warning);
    }
}

void StoragePage::renderStatistics()
{
    clearCollaborationLayout(m_statisticsRows);
    const std::optional<QuotaSummary> summary = m_deps.summary.state();
    // The whole card is hidden while there is no summary or no configured quota, since the rows
    // would have no figures. An unlimited quota does show it, with the word for unlimited in two
    // of the rows.
    const bool shown = summary && summary->configured;
    m_statistics->setVisible(shown);
    if (!shown)
        return;
    const QString unlimited = storageText(this, "Illimité", "Unlimited");
    const std::optional<qint64> quota = summary->quotaBytes;
    struct Row {
        const char* name;
        QString title;
        QString figure;
        AppIconGlyph glyph;
    };
    // The array order is the order on screen. Available space is held at zero when usage exceeds
    // the quota: 12 GB used of 10 GB gives 0, not minus 2 GB. The explicit qint64 is needed
    // because the literal 0 is an int and qMax wants one type.
    const Row rows[] = {
        { "storageUsed", QStringLiteral("Utilisé"), formatBytes(summary->usedBytes), AppIconGlyph::Folder },
        { "storageAvailable", QStringLiteral("Disponible"),
            quota ? formatBytes(qMax<qint64>(0, *quota - summary->usedBytes)) : unlimited, AppIconGlyph::CloudDone },
        { "storageTotal", QStringLiteral("Total"), quota ? formatBytes(*quota) : unlimited, AppIconGlyph::Storage },
    };
    // The rows belong to the widget inside the card that carries this layout, not to the page
    // itself.
    QWidget* host = m_statisticsRows->parentWidget();
    const QColor iconColor = AppTheme::of(this).colors().primary;
    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        line->addWidget(storageIcon(row.glyph, 22, iconColor, host));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(storageLabel(row.title, host,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); }));
        texts->addWidget(storageLabel(row.figure, host,
            [](const AppTheme& theme) { return theme.text().titleSmall.withWeight(QFont::DemiBold); }, row.name));
        line->addLayout(texts, 1);
        m_statisticsRows->addLayout(line);
    }
}

} // namespace korvane

#include "moc_storage_page.cpp"
