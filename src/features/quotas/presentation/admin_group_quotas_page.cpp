/*
 * Shows the group quotas as a list and lets an administrator add or change one. The page draws
 * from the cubit's state: each stateChanged runs render(), which puts a spinner, an error view, an
 * empty state or the rows into one stacked layout. Buttons start coroutines that open a dialog,
 * pass its result to the cubit and report a refusal in a snackbar. The list itself is never edited
 * here; new rows arrive through the cubit's next state. Since the page may be deleted while a
 * dialog or request is pending, the coroutines hold a QPointer to it.
 */
#include "features/quotas/presentation/admin_group_quotas_page.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/quotas/application/group_quotas_cubit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace korvane {

// The cubit is made from m_deps and not from the parameter, which has been moved from by then;
// m_deps must therefore stay declared before m_cubit.
AdminGroupQuotasPage::AdminGroupQuotasPage(AdminGroupQuotasDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(m_deps.makeCubit())
{
    setObjectName(QStringLiteral("adminGroupQuotasPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Quotas par groupe"), bool(m_deps.onBack), this);
    bar->setObjectName(QStringLiteral("groupQuotasTopBar"));
    // onBack is optional: without a callback the bar is told to offer no way back, and nothing is
    // connected.
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [this] { m_deps.onBack(); });
    auto* add = new AppIconButton(AppIconGlyph::Add, 20, bar);
    add->setObjectName(QStringLiteral("groupQuotasAdd"));
    add->setToolTip(QStringLiteral("Definir un quota"));
    add->setAccessibleName(QStringLiteral("Definir un quota"));
    connect(add, &AppIconButton::clicked, this, [this] { fireAndForget(createQuota(), QStringLiteral("group quota create")); });
    bar->addAction(add);
    auto* refresh = new AppIconButton(AppIconGlyph::Refresh, 20, bar);
    refresh->setObjectName(QStringLiteral("groupQuotasRefresh"));
    refresh->setToolTip(QStringLiteral("Actualiser"));
    refresh->setAccessibleName(QStringLiteral("Actualiser"));
    connect(refresh, &AppIconButton::clicked, this, [this] { fireAndForget(m_cubit->load(), QStringLiteral("group quotas")); });
    bar->addAction(refresh);
    layout->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressRing(32, m_loading), 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    layout->addWidget(bodyHost, 1);

    // Connected before the load starts, so that its first state change is not missed. The direct
    // render() call draws the state the cubit already has.
    connect(m_cubit.get(), &GroupQuotasCubit::stateChanged, this, &AdminGroupQuotasPage::render);
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("group quotas"));
}

AdminGroupQuotasPage::~AdminGroupQuotasPage()
{
    // Runs before the members are destroyed, so the cubit is closed while the page's widgets still
    // exist.
    m_cubit->close();
}

// Replaces the shown content by what the current state calls for. m_content is null whenever the
// spinner is shown, and m_shownQuotas is set only while the rows are shown.
void AdminGroupQuotasPage::render()
{
    const GroupQuotasState& state = m_cubit->state();
    // A change of the mutating mark alone leaves the list as it is.
    const auto* shownLoaded = std::get_if<GroupQuotasLoaded>(&state);
    // Keeping the widgets also keeps the scroll position while a create or update is under way. An
    // empty list is not recorded in m_shownQuotas, so the empty state is built anew each time.
    if (m_content && shownLoaded && m_shownQuotas && *m_shownQuotas == shownLoaded->quotas)
        return;
    m_shownQuotas.reset();
    if (m_content) {
        m_body->removeWidget(m_content);
        // removeWidget only takes the widget out of the layout; it stays a child of its parent and
        // has to be hidden until it is deleted.
        m_content->hide();
        // Deferred because render() can run inside a signal sent from this very content, such as a
        // click on retry that starts a load. Deleting at once would destroy the sender while it is
        // still emitting.
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (const auto* error = std::get_if<GroupQuotasError>(&state)) {
        auto* view = new AppErrorStateView(error->failure, this);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit->load(), QStringLiteral("group quotas")); });
        m_content = view;
    } else if (const auto* loaded = std::get_if<GroupQuotasLoaded>(&state)) {
        if (loaded->quotas.isEmpty()) {
            auto* action = new AppButton(QStringLiteral("Definir un quota"), AppButtonVariant::Primary);
            action->setObjectName(QStringLiteral("groupQuotasEmptyAdd"));
            action->setLeadingIcon(AppIconGlyph::Add);
            connect(action, &AppButton::clicked, this,
                [this] { fireAndForget(createQuota(), QStringLiteral("group quota create")); });
            m_content = new EmptyState(AppIconGlyph::Group, QStringLiteral("Aucun quota groupe configure"),
                QStringLiteral("Allouez une limite de stockage a un groupe de l'organisation."), action, this);
        } else {
            auto* scroll = new QScrollArea(this);
            scroll->setObjectName(QStringLiteral("groupQuotasList"));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto* list = new QWidget(scroll);
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(16, 8, 16, 16);
            rows->setSpacing(0);
            for (qsizetype i = 0; i < loaded->quotas.size(); ++i) {
                if (i > 0) {
                    auto* divider = new QFrame(list);
                    divider->setFrameShape(QFrame::HLine);
                    divider->setFrameShadow(QFrame::Plain);
                    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).colors().outlineVariant.name()));
                    rows->addWidget(divider);
                }
                rows->addWidget(quotaRow(loaded->quotas.at(i), list));
            }
            // Takes up the spare height, so that a short list stays at the top instead of
            // spreading out.
            rows->addStretch(1);
            scroll->setWidget(list);
            m_content = scroll;
            // A copy, to compare with the next state after the cubit has replaced this one.
            m_shownQuotas = loaded->quotas;
        }
    }
    // The initial and loading states build no content and fall back to the permanent spinner.
    if (!m_content) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    m_body->addWidget(m_content);
    m_body->setCurrentWidget(m_content);
}

// Builds one row, owned by the given parent: the icon, the name over its usage text and bar, and
// the edit button.
QWidget* AdminGroupQuotasPage::quotaRow(const GroupQuota& quota, QWidget* parent)
{
    const AppTheme& theme = AppTheme::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("groupQuotaRow"));
    row->setProperty("groupId", quota.groupId);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 10, 8, 10);
    line->setSpacing(16);
    auto* icon = new QLabel(row);
    icon->setPixmap(AppIcon::icon(AppIconGlyph::Group, 24, theme.colors().onSurfaceVariant).pixmap(24, 24));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(quota.groupName, row);
    // The default format detects rich text, so a group name containing tags would be rendered as
    // markup.
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    texts->addWidget(name);
    // The ratio is clamped, so a group using 5 of its 4 Go reads "100 %" while the two sizes still
    // show the excess.
    auto* usage = new QLabel(formatBytes(quota.usedBytes) + QStringLiteral(" / ") + formatBytes(quota.quotaBytes)
            + QStringLiteral(" (") + QString::number(std::lround(quota.ratio() * 100)) + QStringLiteral(" %)"),
        row);
    usage->setObjectName(QStringLiteral("groupQuotaUsage"));
    texts->addWidget(usage);
    auto* bar = new QProgressBar(row);
    // Thousandths give the bar finer steps than the label: a ratio of 0.333 sets 333 here and
    // reads "33 %" above.
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(quota.ratio() * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 2px; background: %1; }"
                                      "QProgressBar::chunk { border-radius: 2px; background: %2; }")
                           .arg(theme.colors().surfaceVariant.name(), theme.colors().primary.name()));
    texts->addWidget(bar);
    line->addLayout(texts, 1);
    auto* edit = new AppIconButton(AppIconGlyph::Tune, 20, row);
    edit->setObjectName(QStringLiteral("groupQuotaEdit"));
    edit->setToolTip(QStringLiteral("Modifier le quota"));
    edit->setAccessibleName(QStringLiteral("Modifier le quota"));
    // The quota is captured by value, because the reference points into the cubit's state, which
    // later changes replace while the row can still be clicked.
    connect(edit, &AppIconButton::clicked, this, [this, quota] {
        fireAndForget(editQuota(quota.groupId, quota.groupName, quota.quotaBytes), QStringLiteral("group quota edit"));
    });
    line->addWidget(edit, 0, Qt::AlignVCenter);
    return row;
}

// Asks for a group and a size, then has the cubit create the quota. Leaving the dialog without a
// result ends it silently.
QCoro::Task<> AdminGroupQuotasPage::createQuota()
{
    QSet<QString> excluded;
    // Groups that already have a quota are handed to the dialog as excluded. Outside the loaded
    // state the set stays empty and excludes none.
    if (const auto* loaded = m_cubit->as<GroupQuotasLoaded>()) {
        for (const GroupQuota& quota : loaded->quotas)
            excluded.insert(quota.groupId);
    }
    QPointer<AdminGroupQuotasPage> self(this);
    GroupQuotaCreateDialog::Sources sources { m_deps.groups, m_deps.activeOrganizationId };
    QCoro::Task<std::optional<GroupQuotaCreateResult>> dialog
        = GroupQuotaCreateDialog::show(this, std::move(sources), std::move(excluded));
    const std::optional<GroupQuotaCreateResult> result = co_await std::move(dialog);
    // self is tested first: if the page went away during the dialog, m_cubit went with it.
    if (!self || !result)
        co_return;
    const std::optional<Failure> failure
        = co_await m_cubit->createQuota(result->groupId, result->groupName, result->quotaBytes);
    // Tested again because the request was a second suspension. No failure means success, which
    // needs no message here.
    if (self && failure)
        showErrorSnackbar(this, *failure);
}

// The parameters are copies that live in the coroutine frame, so they outlast the row and the
// lambda that started the edit; groupId is still needed once the dialog has closed.
QCoro::Task<> AdminGroupQuotasPage::editQuota(QString groupId, QString groupName, qint64 quotaBytes)
{
    QPointer<AdminGroupQuotasPage> self(this);
    // The present size is passed in as the dialog's starting point; none comes back when there is
    // nothing to change.
    const std::optional<qint64> bytes = co_await GroupQuotaEditDialog::show(this, groupName, quotaBytes);
    if (!self || !bytes)
        co_return;
    const std::optional<Failure> failure = co_await m_cubit->updateQuota(groupId, *bytes);
    if (self && failure)
        showErrorSnackbar(this, *failure);
}

} // namespace korvane

#include "moc_admin_group_quotas_page.cpp"
