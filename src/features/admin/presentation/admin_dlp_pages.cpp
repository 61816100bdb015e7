/*
 * Shows the DLP rules and the DLP findings on two pages that are built alike. Shared helpers make
 * the three-layer body, the rows and the error and empty views; each page owns a cubit, loads it
 * on construction and redraws in render() whenever its state changes. Row actions run as
 * coroutines that call the cubit and show a snackbar on failure, and they leave it to stateChanged
 * to refresh the list. Deleting a rule and dismissing a finding ask for confirmation first.
 */
#include "features/admin/presentation/admin_dlp_pages.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/admin/application/dlp_cubits.h"
#include "features/admin/presentation/admin_scans_widgets.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace korvane {

namespace {

// Loading, the state view (error or empty) and the list, in that order.
QStackedLayout* dlpBody(QWidget* page, QWidget*& loading, QWidget*& stateHost, QVBoxLayout*& list)
{
    // The order in which the layers are added matters: the scroll area comes third, and the pages
    // select it by index 2 since they get no pointer to it. The other layers and the list layout
    // are returned through the reference parameters.
    auto* host = new QWidget(page);
    auto* body = new QStackedLayout(host);
    loading = new QWidget(host);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(36, loading), 1, Qt::AlignCenter);
    body->addWidget(loading);
    stateHost = new QWidget(host);
    // dlpShowError() and dlpShowEmpty() fill this host through layout(), so it needs a layout from
    // the start.
    new QVBoxLayout(stateHost);
    body->addWidget(stateHost);
    auto* scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    list = new QVBoxLayout(rows);
    list->setContentsMargins(16, 8, 16, 16);
    list->setSpacing(0);
    scroll->setWidget(rows);
    body->addWidget(scroll);
    // The page must already have its layout with the top bar in it. The body then becomes item 1,
    // the one to which both constructors give the stretch.
    page->layout()->addWidget(host);
    return body;
}

QFrame* dlpDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(parent).colors().outlineVariant.name()));
    return line;
}

QLabel* dlpGlyph(QWidget* parent, AppIconGlyph glyph, const QColor& color, int size)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(AppIcon::icon(glyph, size, color).pixmap(size, size));
    return icon;
}

// Maps a severity to its warning colour, ignoring case. Low and unknown severities share the last
// one, so a new name from the service still gets a badge.
QColor dlpSeverityColor(const QString& severity)
{
    const QString upper = severity.toUpper();
    if (upper == u"CRITICAL")
        return QColor(0xD32F2F);
    if (upper == u"HIGH")
        return QColor(0xE64A19);
    if (upper == u"MEDIUM")
        return QColor(0xFB8C00);
    return QColor(0xFFB300);
}

// Replaces whatever the state host showed before, since error and empty views share it. The retry
// function is copied into the connection, because the caller passes a temporary that is gone when
// the user clicks.
void dlpShowError(QWidget* host, const Failure& failure, const std::function<void()>& retry)
{
    clearCollaborationLayout(host->layout());
    auto* view = new AppErrorStateView(failure, host);
    view->setRetryOffered(true);
    QObject::connect(view, &AppErrorStateView::retryRequested, host, [retry] { retry(); });
    host->layout()->addWidget(view);
}

void dlpShowEmpty(QWidget* host, AppIconGlyph glyph, const QString& title)
{
    clearCollaborationLayout(host->layout());
    host->layout()->addWidget(new EmptyState(glyph, title, QString(), nullptr, host));
}

// Lays out one row: leading widget, title over subtitle, trailing widget. The row's layout makes
// the row the parent of both widgets passed in, so they are deleted together with it. The texts
// take the spare width, which pushes the trailing button to the right edge.
QWidget* dlpRow(QWidget* parent, QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("dlpRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 10, 8, 10);
    line->setSpacing(14);
    line->addWidget(leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const AppTheme theme = AppTheme::of(parent);
    QLabel* titleLabel = adminPlainLabel(title, row, "dlpRowTitle");
    theme.text().titleSmall.applyTo(titleLabel);
    texts->addWidget(titleLabel);
    QLabel* subtitleLabel = adminPlainLabel(subtitle, row, "dlpRowSubtitle");
    theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant).applyTo(subtitleLabel);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);
    line->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

// One entry of the severity menu. A null value stands for no filter, so the "Toutes" entry needs
// no special text that could be mistaken for a severity.
struct DlpSeverityChoice {
    const char* label;
    const char* value;
};

const DlpSeverityChoice kDlpSeverities[] = {
    { "Toutes", nullptr },
    { "Critique", "CRITICAL" },
    { "Haute", "HIGH" },
    { "Moyenne", "MEDIUM" },
    { "Basse", "LOW" },
};

} // namespace

// Builds the page, then connects, draws the initial state and starts the load, in this order, so
// that the first change of state already reaches render().
AdminDlpRulesPage::AdminDlpRulesPage(DlpAdminDatasource& remote, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_rules(std::make_unique<DlpRulesCubit>(remote))
{
    setObjectName(QStringLiteral("adminDlpRulesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(adminTopBar(this, QStringLiteral("Regles DLP"), onBack,
        [this] { fireAndForget(m_rules->load(), QStringLiteral("règles DLP")); }));
    m_body = dlpBody(this, m_loading, m_stateHost, m_list);
    root->setStretch(1, 1);
    connect(m_rules.get(), &StateHolderBase::stateChanged, this, &AdminDlpRulesPage::render);
    render();
    fireAndForget(m_rules->load(), QStringLiteral("règles DLP"));
}

AdminDlpRulesPage::~AdminDlpRulesPage()
{
    // The cubit is closed while the page's widgets still exist; the members and then the children
    // go only after this body.
    m_rules->close();
}

// Picks one of three layers: loading, the state host for an error or an empty list, or the list.
// Each case returns early, so the rows are built only for a loaded list with entries.
void AdminDlpRulesPage::render()
{
    const DlpRulesState& state = m_rules->state();
    if (const auto* error = std::get_if<DlpRulesError>(&state)) {
        dlpShowError(m_stateHost, error->failure, [this] { fireAndForget(m_rules->load(), QStringLiteral("règles DLP")); });
        m_body->setCurrentWidget(m_stateHost);
        return;
    }
    const auto* loaded = std::get_if<DlpRulesLoaded>(&state);
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->rules.isEmpty()) {
        dlpShowEmpty(m_stateHost, AppIconGlyph::Checklist, QStringLiteral("Aucune règle DLP active"));
        m_body->setCurrentWidget(m_stateHost);
        return;
    }
    // All rows are rebuilt for each loaded state, so a rule that has been disabled or removed
    // needs no search for its old row.
    clearCollaborationLayout(m_list);
    for (int i = 0; i < loaded->rules.size(); ++i) {
        // Dividers go between rows, not around them: three rules give two lines.
        if (i > 0)
            m_list->addWidget(dlpDivider(m_list->parentWidget()));
        m_list->addWidget(ruleRow(loaded->rules.at(i)));
    }
    // The stretch takes the free height below a short list and keeps the rows at the top at their
    // natural height.
    m_list->addStretch(1);
    m_body->setCurrentIndex(2);
}

// Builds the row for one rule with its actions menu. The lambdas hold a copy of the rule, as the
// reference points into a state that the cubit may replace before the user picks an action.
QWidget* AdminDlpRulesPage::ruleRow(const DlpRule& rule)
{
    QWidget* parent = m_list->parentWidget();
    QLabel* leading = rule.enabled ? dlpGlyph(parent, AppIconGlyph::CheckCircle, QColor(0x2E7D32), 24)
                                   : dlpGlyph(parent, AppIconGlyph::CancelOutline, QColor(0x9E9E9E), 24);
    AppIconButton* more = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions"), parent);
    more->setObjectName(QStringLiteral("dlpRuleActions"));
    // The menu is a child of the button, and the button ends up a child of the row, so clearing
    // the list removes all three together.
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("dlpRuleMenu"));
    // Disabling is offered only for an active rule; one that is already off can just be deleted
    // from here.
    if (rule.enabled) {
        connect(menu->addAction(QStringLiteral("Désactiver")), &QAction::triggered, this,
            [this, rule] { fireAndForget(disableRule(rule), QStringLiteral("désactivation de règle DLP")); });
    }
    connect(menu->addAction(QStringLiteral("Supprimer")), &QAction::triggered, this,
        [this, rule] { fireAndForget(deleteRule(rule), QStringLiteral("suppression de règle DLP")); });
    openMenuOnPress(more, menu);
    QWidget* row = dlpRow(parent, leading, rule.label,
        rule.code + QStringLiteral(" • severite ") + rule.severity + QStringLiteral(" • action ") + rule.action, more);
    row->setProperty("ruleCode", rule.code);
    // A right click on the row opens the same actions, at the pointer.
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position relative to the row, while popup() expects screen coordinates.
    // With the menu as context object the connection ends when the menu is destroyed.
    connect(row, &QWidget::customContextMenuRequested, menu,
        [row, menu](const QPoint& at) { menu->popup(row->mapToGlobal(at)); });
    return row;
}

// Disables the rule at once, without a question. The rule is taken by value so that it survives
// the wait even if the row that started it is rebuilt.
QCoro::Task<> AdminDlpRulesPage::disableRule(DlpRule rule)
{
    QPointer<AdminDlpRulesPage> self(this);
    // The menu does not offer this for an inactive rule, but the check spares the service a
    // needless call from any other caller.
    if (!rule.enabled)
        co_return;
    const std::optional<Failure> failure = co_await m_rules->disable(rule.code);
    // The page may have been closed during the call, in which case there is no place left to show
    // the failure. Success needs nothing here.
    if (self && failure)
        showErrorSnackbar(this, *failure);
}

// Asks first, naming the rule by label and code, and removes it only after a clear yes.
QCoro::Task<> AdminDlpRulesPage::deleteRule(DlpRule rule)
{
    QPointer<AdminDlpRulesPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this,
        QStringLiteral("Supprimer la règle DLP ?"),
        QStringLiteral("La regle « ") + rule.label + QStringLiteral(" » (") + rule.code
            + QStringLiteral(") sera definitivement supprimee. Action irreversible."),
        QStringLiteral("Supprimer"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // A dialog that ends without an answer gives an empty optional, which also differs from true,
    // so it counts as a refusal.
    if (!self || confirmed != true)
        co_return;
    const std::optional<Failure> failure = co_await m_rules->remove(rule.code);
    if (self && failure)
        showErrorSnackbar(this, *failure);
}

// Follows the same steps as the rules page, with a severity filter in the top bar. The menu
// entries are made from kDlpSeverities, and each carries its filter value as action data.
AdminDlpFindingsPage::AdminDlpFindingsPage(DlpAdminDatasource& remote, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_findings(std::make_unique<DlpFindingsCubit>(remote))
{
    setObjectName(QStringLiteral("adminDlpFindingsPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    CollaborationTopBar* bar = adminTopBar(this, QStringLiteral("Findings DLP"), onBack, {});
    m_filter = AppButton::iconButton(AppIconGlyph::Tune, QStringLiteral("Severite"), bar);
    m_filter->setObjectName(QStringLiteral("dlpSeverityFilter"));
    m_filter->setIconColor(AppTheme::of(this).colors().primary);
    auto* menu = new QMenu(m_filter);
    menu->setObjectName(QStringLiteral("dlpSeverityMenu"));
    // This has to be set before the first render() below, which goes through the menu's actions.
    m_filterMenu = menu;
    auto* choices = new QActionGroup(menu);
    for (const DlpSeverityChoice& choice : kDlpSeverities) {
        QAction* action = menu->addAction(QString::fromUtf8(choice.label));
        action->setCheckable(true);
        // An invalid QVariant marks the entry without a filter; the lambda below turns it back
        // into nullopt for load().
        action->setData(choice.value ? QVariant(QString::fromLatin1(choice.value)) : QVariant());
        choices->addAction(action);
        // The connection uses triggered, which fires when the user picks an entry but not on
        // setChecked(). With toggled, the check marks set in render() would start another load.
        connect(action, &QAction::triggered, this, [this, action] {
            const QVariant value = action->data();
            const std::optional<QString> severity = value.isValid() ? std::optional(value.toString()) : std::nullopt;
            fireAndForget(m_findings->load(severity), QStringLiteral("findings DLP"));
        });
    }
    openMenuOnPress(m_filter, menu);
    bar->addAction(m_filter);
    root->addWidget(bar);
    m_body = dlpBody(this, m_loading, m_stateHost, m_list);
    root->setStretch(1, 1);
    connect(m_findings.get(), &StateHolderBase::stateChanged, this, &AdminDlpFindingsPage::render);
    render();
    fireAndForget(m_findings->load(), QStringLiteral("findings DLP"));
}

AdminDlpFindingsPage::~AdminDlpFindingsPage()
{
    m_findings->close();
}

// Updates the filter menu first and then chooses the layer, so the check marks are also right when
// the page shows an error, a progress ring or an empty list.
void AdminDlpFindingsPage::render()
{
    const DlpFindingsState& state = m_findings->state();
    const auto* loaded = std::get_if<DlpFindingsLoaded>(&state);
    // The checked entry is the filter the list was loaded with; none while loading.
    const std::optional<QString> current = loaded ? loaded->severity : std::nullopt;
    for (QAction* action : m_filterMenu->actions()) {
        const QVariant value = action->data();
        // An entry with a value is checked when it equals the loaded severity, the one without
        // when there is none. A list loaded with "HIGH" checks "Haute"; one loaded without a
        // severity checks "Toutes".
        action->setChecked(loaded
            && (value.isValid() ? current == value.toString() : !current.has_value()));
    }
    if (const auto* error = std::get_if<DlpFindingsError>(&state)) {
        dlpShowError(m_stateHost, error->failure,
            [this] { fireAndForget(m_findings->load(), QStringLiteral("findings DLP")); });
        m_body->setCurrentWidget(m_stateHost);
        return;
    }
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->findings.isEmpty()) {
        dlpShowEmpty(m_stateHost, AppIconGlyph::Shield, QStringLiteral("Aucun finding ouvert"));
        m_body->setCurrentWidget(m_stateHost);
        return;
    }
    clearCollaborationLayout(m_list);
    for (int i = 0; i < loaded->findings.size(); ++i) {
        if (i > 0)
            m_list->addWidget(dlpDivider(m_list->parentWidget()));
        m_list->addWidget(findingRow(loaded->findings.at(i)));
    }
    m_list->addStretch(1);
    m_body->setCurrentIndex(2);
}

// Builds the row for one finding: a round badge in the severity colour, rule code and match count,
// and a button to mark it resolved.
QWidget* AdminDlpFindingsPage::findingRow(const DlpFinding& finding)
{
    QWidget* parent = m_list->parentWidget();
    const QColor color = dlpSeverityColor(finding.severity);
    QLabel* badge = dlpGlyph(parent, AppIconGlyph::WarningAmber, color, 20);
    badge->setObjectName(QStringLiteral("dlpSeverityBadge"));
    badge->setProperty("severityColor", color);
    // A square of 36 with the corner radius of 18 set below makes a circle, and the centred glyph
    // of 20 leaves 8 free on each side.
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = color;
    // The circle is filled with the glyph's own colour at 15 % opacity. HexArgb is needed to carry
    // the alpha into the style sheet.
    tint.setAlphaF(0.15);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(tint.name(QColor::HexArgb)));
    AppIconButton* resolve = AppButton::iconButton(AppIconGlyph::Check, QStringLiteral("Marquer resolu"), parent);
    resolve->setObjectName(QStringLiteral("dlpResolve"));
    resolve->setIconColor(AppTheme::of(this).colors().primary);
    connect(resolve, &QAbstractButton::clicked, this,
        [this, finding] { fireAndForget(dismissFinding(finding), QStringLiteral("finding DLP résolu")); });
    // Only the first eight characters of the item id are shown, to keep the line short:
    // "abcdefghij" appears as "item=abcdefgh…".
    const QString subtitle = QStringLiteral("item=") + finding.itemId.left(8) + QStringLiteral("… • ") + finding.action
        + QStringLiteral(" • ") + adminLocalDateTime(finding.detectedAt);
    QWidget* row = dlpRow(parent, badge,
        finding.ruleCode + QStringLiteral(" — ") + QString::number(finding.matchCount) + QStringLiteral(" match(s)"),
        subtitle, resolve);
    row->setProperty("findingId", finding.id);
    return row;
}

// Works like deleteRule(): it asks, calls the cubit, and reports only a failure. The finding is
// held by value, so its id is still valid after the dialog even if the list was reloaded
// meanwhile.
QCoro::Task<> AdminDlpFindingsPage::dismissFinding(DlpFinding finding)
{
    QPointer<AdminDlpFindingsPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this,
        QStringLiteral("Marquer ce finding comme resolu ?"),
        QStringLiteral("La detection « ") + finding.ruleCode + QStringLiteral(" » (")
            + QString::number(finding.matchCount)
            + QStringLiteral(" match(s)) sera classee DISMISSED. Cette action est tracee dans l'audit."),
        QStringLiteral("Marquer resolu"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // Without the page there is no cubit to call, so self is tested before m_findings is used.
    if (!self || confirmed != true)
        co_return;
    const std::optional<Failure> failure = co_await m_findings->dismiss(finding.id);
    if (self && failure)
        showErrorSnackbar(this, *failure);
}

} // namespace korvane

#include "moc_admin_dlp_pages.cpp"
