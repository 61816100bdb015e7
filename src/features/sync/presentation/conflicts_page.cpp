/*
 * Builds the conflicts screen: a top bar above a stack of four views, for loading, empty, error
 * and list. The refresh, retry and tile buttons start work in the cubit and take no result from it
 * directly. Instead the cubit's stateChanged signal runs render(), which reads the current state
 * and picks the view, so that state decides what the body shows. The views must exist before the
 * first render(), since it writes into their labels and rows without a null check.
 */
#include "features/sync/presentation/conflicts_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/presentation/conflict_tile.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

namespace korvane {

namespace {

constexpr int kConflictsTopBarHeight = 64;
constexpr int kConflictsSideMargin = 24;
constexpr int kConflictsListMaxWidth = 760;

// Looks up the theme colour at each paint instead of storing it, so a repaint is enough to pick up
// a new theme.
class ConflictsErrorIcon : public QWidget {
public:
    explicit ConflictsErrorIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcon::paint(painter, AppIconGlyph::ErrorOutline, QRectF(rect()), AppTheme::of(this).colors().error);
    }
};

} // namespace

ConflictsPage::ConflictsPage(std::unique_ptr<ConflictsCubit> cubit, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("conflictsPage"));
    setAccessibleName(kTitle);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar(onBack));

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("conflictsLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    m_empty = new EmptyState(AppIconGlyph::CheckCircleOutline, kEmptyTitle, kEmptyText, nullptr, bodyHost);
    m_empty->setObjectName(QStringLiteral("conflictsEmpty"));
    m_error = buildErrorView(bodyHost);

    m_list = new QWidget(bodyHost);
    m_list->setObjectName(QStringLiteral("conflictsList"));
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_resolutionError = new QLabel(m_list);
    m_resolutionError->setObjectName(QStringLiteral("conflictsResolutionError"));
    // Plain text keeps a message that holds characters such as < or & from being read as markup.
    m_resolutionError->setTextFormat(Qt::PlainText);
    m_resolutionError->setWordWrap(true);
    m_resolutionError->setContentsMargins(kConflictsSideMargin, 8, kConflictsSideMargin, 8);
    TextStyleBinding::bind(m_resolutionError,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().error); });
    m_resolutionError->hide();
    listColumn->addWidget(m_resolutionError);
    auto* scroll = new QScrollArea(m_list);
    // The content follows the viewport's width. With the horizontal bar off, rows have to fit that
    // width, as no bar is there to reach a part that is cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* centring = new QHBoxLayout(content);
    // 24 - 16 leaves 8 px to the left and right of the rows, less than the 24 px the top bar and
    // the resolution error use.
    centring->setContentsMargins(kConflictsSideMargin - 16, 0, kConflictsSideMargin - 16, 8);
    auto* rowsHost = new RowListHost(content);
    rowsHost->setMaximumWidth(kConflictsListMaxWidth);
    rowsHost->setSeparated(true);
    m_rows = rowsHost;
    // The tiles take the width up to a readable maximum, centred beyond it.
    rowsHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addStretch(0);
    centring->addWidget(rowsHost, 1);
    centring->addStretch(0);
    scroll->setWidget(content);
    listColumn->addWidget(scroll, 1);

    // The first widget added becomes the current one, so the stack holds the loading view until
    // render() chooses.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_error);
    m_body->addWidget(m_list);
    root->addWidget(bodyHost, 1);

    // Connected before load(), so a state change that load() makes at once is not missed. The
    // render() in between shows the state the cubit already has.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &ConflictsPage::render);
    render();
    load();
}

ConflictsPage::~ConflictsPage()
{
    // This body runs before m_cubit and the child widgets are destroyed. Cutting the connection
    // first keeps a state change made during close() from running render() on a page that is going
    // away.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

QWidget* ConflictsPage::buildTopBar(const std::function<void()>& onBack)
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kConflictsTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kConflictsSideMargin, 0, kConflictsSideMargin, 0);
    row->setSpacing(8);
    // An empty std::function tests false, so the constructor's default argument gives a bar that
    // starts with the title.
    if (onBack) {
        AppIconButton* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), bar);
        back->setObjectName(QStringLiteral("conflictsBack"));
        // The lambda keeps its own copy of onBack: the parameter refers to the constructor's
        // argument, which is gone by the time of a click.
        connect(back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        row->addWidget(back);
        PageTopBar::declare(this, bar, back);
    } else {
        PageTopBar::declare(this, bar);
    }
    auto* title = new QLabel(kTitle, bar);
    title->setObjectName(QStringLiteral("conflictsTitle"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    row->addWidget(title);
    row->addStretch(1);
    AppIconButton* refresh = AppButton::iconButton(AppIconGlyph::Refresh, kRefreshTooltip, bar);
    refresh->setObjectName(QStringLiteral("conflictsRefresh"));
    connect(refresh, &QAbstractButton::clicked, this, &ConflictsPage::load);
    row->addWidget(refresh);
    return bar;
}

// Also sets m_errorDetail, which render() fills later, while the headline stays fixed. The equal
// stretches above and below hold the icon, texts and button in the vertical middle.
QWidget* ConflictsPage::buildErrorView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("conflictsError"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new ConflictsErrorIcon(view), 0, Qt::AlignHCenter);
    auto* headline = new QLabel(kLoadFailed, view);
    headline->setTextFormat(Qt::PlainText);
    headline->setAlignment(Qt::AlignCenter);
    TextStyleBinding::bind(headline, [](const AppTheme& theme) { return theme.text().titleMedium; });
    column->addWidget(headline);
    m_errorDetail = new QLabel(view);
    m_errorDetail->setObjectName(QStringLiteral("conflictsErrorDetail"));
    m_errorDetail->setTextFormat(Qt::PlainText);
    m_errorDetail->setAlignment(Qt::AlignCenter);
    m_errorDetail->setWordWrap(true);
    TextStyleBinding::bind(m_errorDetail,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); });
    column->addWidget(m_errorDetail);
    auto* retry = new AppButton(kRetry, AppButtonVariant::Primary, view);
    retry->setObjectName(QStringLiteral("conflictsRetry"));
    connect(retry, &QAbstractButton::clicked, this, &ConflictsPage::load);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Shared by the constructor, the refresh button and the retry button. It returns without handling
// an outcome; what the load leads to reaches the page through stateChanged and render().
void ConflictsPage::load()
{
    fireAndForget(m_cubit->load(), QStringLiteral("chargement des conflits"));
}

void ConflictsPage::render()
{
    if (const auto* error = m_cubit->as<ConflictsError>()) {
        // The state carries only a message, so it is wrapped in an UnknownFailure to get its
        // display text from the presenter.
        m_errorDetail->setText(FailurePresenter(AppL10n::of(this)).title(UnknownFailure(error->message)));
        m_body->setCurrentWidget(m_error);
        return;
    }
    const auto* loaded = m_cubit->as<ConflictsLoaded>();
    // A state that is neither an error nor loaded ends up here, so a newly added state type would
    // show the loading view too.
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // An empty list shows the empty view only when there is no resolution error. With one, control
    // goes on to the list view even without rows, because the label for that error lives inside
    // m_list.
    if (loaded->conflicts.empty() && !loaded->resolutionError) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_resolutionError->setVisible(loaded->resolutionError.has_value());
    // The optional is read only when it is set. Without an error the text is cleared, so the
    // hidden label keeps no old message.
    m_resolutionError->setText(loaded->resolutionError ? kResolutionFailed + *loaded->resolutionError : QString());
    showConflicts(loaded->conflicts);
    m_body->setCurrentWidget(m_list);
}

// Turns the conflicts into rows in the vector's order, keyed by id: id 42 gets the key "42". The
// host receives two functions, one that builds a tile for a row and one that puts fresh data into
// an existing tile without touching its connections.
void ConflictsPage::showConflicts(const std::vector<ConflictView>& conflicts)
{
    QList<std::pair<QString, ConflictView>> rows;
    rows.reserve(qsizetype(conflicts.size()));
    for (const ConflictView& conflict : conflicts)
        rows.append({ QString::number(conflict.id), conflict });
    m_rows->setRows(
        rows, [this](const ConflictView& conflict, QWidget* parent) { return createTile(conflict, parent); },
        [](ConflictTile* tile, const ConflictView& conflict) { tile->setConflict(conflict); });
}

ConflictTile* ConflictsPage::createTile(const ConflictView& conflict, QWidget* parent)
{
    auto* tile = new ConflictTile(conflict, parent);
    // The row stays with its key, the conflict's id: the id it asks for does not change.
    const qint64 id = conflict.id;
    // Borrowed from m_cubit, which nothing here replaces after construction. The lambdas capture
    // this pointer and the id by value, not the conflict reference, which need not last until a
    // click.
    ConflictsCubit* cubit = m_cubit.get();
    connect(tile, &ConflictTile::keepLocalRequested, this,
        [cubit, id] { fireAndForget(cubit->keepLocal(id), QStringLiteral("résolution d'un conflit")); });
    connect(tile, &ConflictTile::keepRemoteRequested, this,
        [cubit, id] { fireAndForget(cubit->keepRemote(id), QStringLiteral("résolution d'un conflit")); });
    connect(tile, &ConflictTile::keepBothRequested, this,
        [cubit, id] { fireAndForget(cubit->keepBoth(id), QStringLiteral("résolution d'un conflit")); });
    return tile;
}

} // namespace korvane

#include "moc_conflicts_page.cpp"
