/*
 * Shows the organization's storage quota, the sum of the group quotas against it, and a breakdown
 * of the storage. Three loads run independently. The organization state decides what the page
 * shows as a whole, through render(); the group state refills only its own card, through
 * renderGroupSum(), and the breakdown card is given its own cubit. Because either load can finish
 * first, building the content also reads the group state as it stands. m_quotaCard and m_groupSum
 * point into the present content and are cleared with it.
 */
#include "features/quotas/presentation/admin_org_quota_page.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/note_card.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/application/org_quota_cubit.h"
#include "features/quotas/domain/quota_units.h"
#include "features/storage/presentation/storage_widgets.h"
#include "l10n/app_l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <limits>

namespace korvane {

namespace {

// Fixed colours, not taken from the theme, so they are the same in all themes.
const QColor kOrgQuotaWarning(0xEF, 0x6C, 0x00);
const QColor kOrgQuotaNormal(0x0C, 0x60, 0xF7);

// A sum past the 64-bit range is shown as "more than" the largest size.
QString groupSumText(const std::optional<qint64>& sum)
{
    return sum ? formatBytes(*sum) : QStringLiteral("> ") + formatBytes(std::numeric_limits<qint64>::max());
}

} // namespace

// Both cubits are made from m_deps, since the parameter has been moved from by then. m_french
// records the language the texts are built in, for event() to compare with later.
AdminOrgQuotaPage::AdminOrgQuotaPage(AdminOrgQuotaDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_orgQuota(m_deps.makeOrgQuota())
    , m_groupQuotas(m_deps.makeGroupQuotas())
    , m_french(AppL10n::of(this).isFrench())
{
    setObjectName(QStringLiteral("adminOrgQuotaPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    buildTopBar();

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* ring = new ProgressRing(32, m_loading);
    ring->setObjectName(QStringLiteral("orgQuotaLoading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_layout->addWidget(bodyHost, 1);

    // Connected before the loads start, so that no state change is missed; render() then shows the
    // spinner for the initial state.
    connect(m_orgQuota.get(), &StateHolderBase::stateChanged, this, &AdminOrgQuotaPage::render);
    connect(m_groupQuotas.get(), &StateHolderBase::stateChanged, this, &AdminOrgQuotaPage::renderGroupSum);
    render();
    fireAndForget(m_orgQuota->load(), QStringLiteral("org quota"));
    fireAndForget(m_groupQuotas->load(), QStringLiteral("group quotas"));
    fireAndForget(m_deps.breakdown.load(), QStringLiteral("répartition du stockage"));
}

AdminOrgQuotaPage::~AdminOrgQuotaPage()
{
    // Only the two cubits made by this page are closed. The breakdown comes with the dependencies
    // and is left open.
    m_orgQuota->close();
    m_groupQuotas->close();
}

// Runs in the constructor and again after a language change, when it replaces the existing bar.
void AdminOrgQuotaPage::buildTopBar()
{
    const AppL10n& l10n = AppL10n::of(this);
    auto* bar = new CollaborationTopBar(l10n.adminOrgStorage(), bool(m_deps.onBack), this);
    bar->setObjectName(QStringLiteral("orgQuotaTopBar"));
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [this] { m_deps.onBack(); });
    // Read from the old button before m_refresh is reassigned: a bar rebuilt during a refresh must
    // start with its button disabled. On the first call there is no button, so the new one is
    // enabled.
    const bool wasDisabled = m_refresh && !m_refresh->isEnabled();
    m_refresh = AppButton::iconButton(
        AppIconGlyph::Refresh, l10n.isFrench() ? QStringLiteral("Actualiser") : QStringLiteral("Refresh"), bar);
    m_refresh->setObjectName(QStringLiteral("orgQuotaRefresh"));
    m_refresh->setEnabled(!wasDisabled);
    connect(m_refresh, &QAbstractButton::clicked, this, &AdminOrgQuotaPage::refresh);
    bar->addAction(m_refresh);
    // Deleting the old bar also takes it out of the layout, and does nothing on the first call,
    // when there is none. The new bar then goes in at index 0, above the body.
    delete m_topBar;
    m_topBar = bar;
    m_layout->insertWidget(0, bar);
}

// The console makes the page before placing it, so the language is known only once the
// page has its parent.
bool AdminOrgQuotaPage::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // ParentChange matters because the language is looked up through the widget. m_layout is
    // tested since there is nothing to rebuild until the constructor has made it.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) && m_layout
        && AppL10n::of(this).isFrench() != m_french) {
        // The two values differ here and are booleans, so flipping makes them equal, and further
        // events in the same language do nothing.
        m_french = !m_french;
        buildTopBar();
        // Texts are fixed when widgets are built, so the content is rebuilt too, from the states
        // already held and without a new load.
        render();
    }
    return handled;
}

// Reloads all three sources and keeps the button disabled until the last of them has finished.
void AdminOrgQuotaPage::refresh()
{
    if (m_refreshesRunning > 0)
        return;
    // Set in full before any load starts: a QCoro task runs at once up to its first suspension, so
    // counting up load by load could reach 0 too early if one finished immediately.
    m_refreshesRunning = 3;
    m_refresh->setEnabled(false);
    // Captureless: a coroutine's captures would die with the lambda, its parameters live
    // in the frame.
    const auto track = [](QPointer<AdminOrgQuotaPage> self, QCoro::Task<> load) -> QCoro::Task<> {
        co_await std::move(load);
        // The count goes 3, 2, 1, 0 and only the last load to finish enables the button. m_refresh
        // is read at that moment because buildTopBar() may have replaced the button meanwhile.
        if (self && --self->m_refreshesRunning == 0 && self->m_refresh)
            self->m_refresh->setEnabled(true);
    };
    const QPointer<AdminOrgQuotaPage> self(this);
    fireAndForget(track(self, m_orgQuota->load()), QStringLiteral("org quota"));
    fireAndForget(track(self, m_groupQuotas->load()), QStringLiteral("group quotas"));
    fireAndForget(track(self, m_deps.breakdown.load()), QStringLiteral("répartition du stockage"));
}

// Rebuilds the whole body from the organization state. Group quota changes do not come through
// here.
void AdminOrgQuotaPage::render()
{
    if (m_shown) {
        m_body->removeWidget(m_shown);
        m_shown->hide();
        // Deferred, since a click on retry inside this content can lead back here while its signal
        // is still being delivered.
        m_shown->deleteLater();
        m_shown = nullptr;
        // Both layouts belong to the content just discarded. Clearing them makes renderGroupSum()
        // return early if the group quotas change while a spinner or error is shown.
        m_quotaCard = nullptr;
        m_groupSum = nullptr;
    }
    const OrgQuotaState& state = m_orgQuota->state();
    if (const auto* error = std::get_if<OrgQuotaError>(&state)) {
        auto* view = new AppErrorStateView(error->failure, this);
        view->setObjectName(QStringLiteral("orgQuotaError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_orgQuota->load(), QStringLiteral("org quota")); });
        m_shown = view;
    } else if (std::holds_alternative<OrgQuotaLoaded>(state) || std::holds_alternative<OrgQuotaNotConfigured>(state)) {
        m_shown = buildContent();
    }
    // The initial and loading states build nothing and show the permanent spinner instead.
    if (!m_shown) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    m_body->addWidget(m_shown);
    m_body->setCurrentWidget(m_shown);
}

// Builds the cards in a scrolling column and fills them. render() calls it for the loaded and
// not-configured states only, which renderQuotaCard() relies on.
QWidget* AdminOrgQuotaPage::buildContent()
{
    const AppL10n& l10n = AppL10n::of(this);
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = storageScrollColumn(this, "orgQuotaContent", &column);
    QWidget* columnHost = column->parentWidget();

    // storageCard hands back the layout inside the card through the pointer, and renderQuotaCard()
    // fills it below.
    column->addWidget(storageCard(AppCardVariant::Outlined, &m_quotaCard, columnHost, "orgQuotaCard"));
    AppCard* note = noteCard(AppIconGlyph::InfoOutline, l10n.orgQuotaAssignedByPlan(), columnHost);
    note->setObjectName(QStringLiteral("orgQuotaPlanNote"));
    column->addWidget(note);

    QVBoxLayout* groups = nullptr;
    column->addWidget(storageCard(AppCardVariant::Outlined, &groups, columnHost, "orgQuotaGroupSumCard"));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    const QColor primary = AppTheme::of(this).colors().primary;
    heading->addWidget(storageIcon(AppIconGlyph::PieChart, 20, primary, columnHost));
    heading->addWidget(storageLabel(l10n.groupQuotas(), columnHost, [](const AppTheme& theme) {
        return theme.text().titleSmall.withWeight(QFont::Bold).withColor(theme.colors().primary);
    }),
        1);
    groups->addLayout(heading);
    // A layout of its own under the heading, so that renderGroupSum() can empty and refill it
    // without removing the heading.
    m_groupSum = new QVBoxLayout;
    m_groupSum->setSpacing(6);
    groups->addLayout(m_groupSum);

    column->addWidget(new StorageBreakdownCard(m_deps.breakdown, AppIconGlyph::Category,
        StorageBreakdownTexts { l10n.storageBreakdownByCategory(), l10n.storageBreakdownLoadFailed(), l10n.errorRetry() },
        columnHost));
    column->addStretch(1);

    renderQuotaCard();
    // The group quotas may have arrived before this content existed, when their signal had nothing
    // to fill, so their present state is drawn now.
    renderGroupSum();
    return scroll;
}

// Fills a card that was just created, so it clears nothing first; a second call on the same card
// would add the widgets twice.
void AdminOrgQuotaPage::renderQuotaCard()
{
    const AppL10n& l10n = AppL10n::of(this);
    QWidget* card = m_quotaCard->parentWidget();
    const auto* loaded = m_orgQuota->as<OrgQuotaLoaded>();
    // Given the states buildContent() is called for, this can only be the organization without a
    // configured quota.
    if (!loaded) {
        m_quotaCard->addWidget(
            storageMessage(AppIconGlyph::CloudOff, l10n.orgQuotaNoneConfigured(), l10n.orgQuotaNoneConfiguredHelp(), card));
        return;
    }
    const OrgQuota& quota = loaded->quota;
    // No limit means no ratio to draw, so the used size is given along with the message instead of
    // a ring.
    if (!quota.quotaBytes) {
        m_quotaCard->addWidget(storageMessage(AppIconGlyph::Infinity, l10n.orgQuotaUnlimitedStorage(),
            l10n.orgQuotaUnlimitedStorageHelp(), card, l10n.orgQuotaUsed(formatBytes(quota.usedBytes))));
        return;
    }
    // This page has no separate colour for a full quota.
    const QColor color = quota.isWarning() ? kOrgQuotaWarning : kOrgQuotaNormal;
    // The ring takes the clamped ratio: with 12 Go used of 10 it is full, while the figures below
    // still show both sizes.
    m_quotaCard->addWidget(new StorageRing(quota.ratio(), color, QString(), card), 0, Qt::AlignHCenter);
    QLabel* figures = storageLabel(l10n.orgQuotaUsedOf(formatBytes(quota.usedBytes), formatBytes(*quota.quotaBytes)), card,
        [](const AppTheme& theme) { return theme.text().bodyLarge; }, "orgQuotaFigures");
    figures->setAlignment(Qt::AlignHCenter);
    m_quotaCard->addWidget(figures);
    QLabel* threshold = storageLabel(l10n.orgQuotaWarningThreshold(quota.softCapPercent), card,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); },
        "orgQuotaThreshold");
    threshold->setAlignment(Qt::AlignHCenter);
    m_quotaCard->addWidget(threshold);
    if (quota.isWarning()) {
        QLabel* warning = storageLabel(l10n.orgQuotaNearLimit(), card,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(kOrgQuotaWarning); }, "orgQuotaNearLimit");
        warning->setAlignment(Qt::AlignHCenter);
        m_quotaCard->addWidget(warning);
    }
}

// Redraws the sum from the group state, and compares it with the organization's quota when one is
// loaded. It runs on each group state change and once for each new content.
void AdminOrgQuotaPage::renderGroupSum()
{
    if (!m_groupSum)
        return;
    clearCollaborationLayout(m_groupSum);
    const AppL10n& l10n = AppL10n::of(this);
    // For a nested layout, parentWidget() is the widget at the top of the layout tree, here the
    // card that will own the new labels.
    QWidget* host = m_groupSum->parentWidget();
    const auto muted = [](const AppTheme& theme) {
        return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
    };
    const GroupQuotasState& state = m_groupQuotas->state();
    if (std::holds_alternative<GroupQuotasError>(state)) {
        m_groupSum->addWidget(storageLabel(l10n.groupQuotasUnavailable(), host, muted, "orgQuotaGroupsUnavailable"));
        return;
    }
    const auto* loaded = std::get_if<GroupQuotasLoaded>(&state);
    // Covers the initial and loading states, so during a refresh the ring takes the place of the
    // old sum.
    if (!loaded) {
        auto* ring = new ProgressRing(20, host);
        ring->setObjectName(QStringLiteral("orgQuotaGroupsLoading"));
        m_groupSum->addWidget(ring, 0, Qt::AlignLeft);
        return;
    }
    if (loaded->quotas.isEmpty()) {
        m_groupSum->addWidget(storageLabel(l10n.groupQuotasNone(), host, muted, "orgQuotaGroupsNone"));
        return;
    }
    // Checked, so quotas too large to add up still raise the warning below.
    const std::optional<qint64> sum = groupQuotaSum(loaded->quotas);
    m_groupSum->addWidget(storageLabel(l10n.orgQuotaGroupSum(groupSumText(sum)), host,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(QFont::DemiBold); }, "orgQuotaGroupSum"));
    const auto* organization = m_orgQuota->as<OrgQuotaLoaded>();
    // Without a configured organization quota the sum stands alone, as there is nothing to compare
    // it with.
    if (!organization)
        return;
    const std::optional<qint64> quota = organization->quota.quotaBytes;
    if (!quota) {
        m_groupSum->addWidget(storageLabel(l10n.groupQuotasOrgUnlimited(), host,
            [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); },
            "orgQuotaGroupsUnlimited"));
        return;
    }
    m_groupSum->addWidget(storageLabel(l10n.orgQuotaOrganization(formatBytes(*quota)), host,
        [](const AppTheme& theme) { return theme.text().bodyMedium; }, "orgQuotaOrganizationLine"));
    // An exact fit raises no warning: groups of 6 and 4 Go fill a quota of 10, while 6 and 5
    // exceed it. A sum of none has overflowed 64 bits and goes on to the warning.
    if (sum && *quota >= *sum)
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(storageIcon(AppIconGlyph::WarningAmber, 18, kOrgQuotaWarning, host), 0, Qt::AlignTop);
    row->addWidget(storageLabel(l10n.groupQuotasExceedOrg(), host,
                       [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(kOrgQuotaWarning); },
                       "orgQuotaGroupsExceed"),
        1);
    m_groupSum->addLayout(row);
}

} // namespace korvane

#include "moc_admin_org_quota_page.cpp"
