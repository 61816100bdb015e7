/*
 * Shows the pinned items as one of four stacked views, chosen from the state of a cubit that the
 * page owns. The constructor builds the views up front, then render() runs once and again on each
 * state change, passing loaded items to a row host keyed by item id. Rows only send signals; the
 * page answers them by opening the cached copy, unpinning through the cubit or showing a menu. The
 * menu runs as a detached task that can outlive page and row, so its actions and its focus return
 * go through QPointer.
 */
#include "features/pinning/presentation/pinned_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/error_state_view.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/pinning/application/pinned_cubit.h"
#include "features/pinning/presentation/cached_copy_opener.h"
#include "features/pinning/presentation/pinned_list_row.h"

#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kPinnedTopBarHeight = 64;

// The menu lies over the window; once it is gone, the keys go on from the row it was
// opened on, unless that row went with the action or a dialog holds them.
QCoro::Task<> menuThenFocusBack(
    QWidget* context, QPoint globalPosition, QList<PermissionMenuItem> entries, QPointer<QWidget> row)
{
    // After the wait nothing but the guarded row is touched, so the page may be deleted while the
    // menu is up.
    QCoro::Task<> menu = showStaticItemMenu(context, globalPosition, std::move(entries));
    co_await std::move(menu);
    // The pointer is tested first: it turns null when the row is deleted, and isVisible() may only
    // be called on a live one.
    if (row && row->isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
        row->setFocus(Qt::PopupFocusReason);
}
constexpr int kPinnedSideMargin = 24;

QWidget* pinnedSpinner(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("pinnedLoading"));
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new ProgressRing(36, area), 0, Qt::AlignCenter);
    return area;
}

} // namespace

QString PinnedPage::unpinnedText(const QString& displayName)
{
    return QStringLiteral("« ") + displayName + QStringLiteral(" » disponible en ligne uniquement");
}

// The four views must exist before the first render(), which switches to one of them without a
// null check. Widgets belong to their Qt parents and the cubit to the page; the opener is only
// referenced, so it must outlive the page.
PinnedPage::PinnedPage(PinningService& service, CachedCopyOpener& opener, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::make_unique<PinnedCubit>(service))
    , m_opener(opener)
{
    setObjectName(QStringLiteral("pinnedPage"));
    setAccessibleName(kTitle);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar());

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = pinnedSpinner(bodyHost);
    m_empty = new EmptyState(AppIconGlyph::OfflinePin, kEmptyTitle, kEmptyText, nullptr, bodyHost);
    m_empty->setObjectName(QStringLiteral("pinnedEmpty"));
    auto* error = new ErrorStateView(bodyHost);
    error->setObjectName(QStringLiteral("pinnedError"));
    error->setPresentation(kErrorTitle, std::nullopt, std::nullopt);
    m_error = error;
    auto* scroll = new QScrollArea(bodyHost);
    scroll->setObjectName(QStringLiteral("pinnedList"));
    // The row host follows the width of the viewport, which is why the horizontal bar can stay
    // off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new RowListHost(scroll);
    // With a side margin of 24 this leaves 8 pixels left and right, against the full 24 in the top
    // bar.
    m_rows->setContentsMargins(kPinnedSideMargin - 16, 8, kPinnedSideMargin - 16, 8);
    m_rows->setSeparated(true);
    scroll->setWidget(m_rows);
    m_list = scroll;
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_error);
    m_body->addWidget(m_list);
    root->addWidget(bodyHost, 1);

    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &PinnedPage::render);
    // The signal tells later changes only; this call shows the state the cubit already has.
    render();
}

PinnedPage::~PinnedPage()
{
    // Disconnected before closing, so that a state change sent while the cubit closes cannot reach
    // render() on a page being torn down.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

QWidget* PinnedPage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kPinnedTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kPinnedSideMargin, 0, kPinnedSideMargin, 0);
    auto* title = new QLabel(kTitle, bar);
    title->setObjectName(QStringLiteral("pinnedTitle"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    row->addWidget(title);
    row->addStretch(1);
    return bar;
}

// The error is tested first, and any state that is neither an error nor loaded shows the spinner.
// With an empty list showItems() is skipped: the old rows stay in the hidden list until items come
// again.
void PinnedPage::render()
{
    if (m_cubit->as<PinnedError>()) {
        m_body->setCurrentWidget(m_error);
        return;
    }
    const auto* loaded = m_cubit->as<PinnedLoaded>();
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->items.empty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // The rows are brought up to date before the list is raised, so it does not appear with the
    // previous ones.
    showItems(loaded->items);
    m_body->setCurrentWidget(m_list);
}

void PinnedPage::showItems(const std::vector<PinnedItemDetail>& items)
{
    QList<std::pair<QString, PinnedItemDetail>> rows;
    rows.reserve(qsizetype(items.size()));
    for (const PinnedItemDetail& item : items)
        rows.append({ item.itemId, item });
    // The first function builds a row for an item, the second gives a kept row its newer data. The
    // item id is the key that ties a row to its item from one state to the next.
    m_rows->setRows(
        rows, [this](const PinnedItemDetail& item, QWidget* parent) { return createRow(item, parent); },
        [](PinnedListRow* row, const PinnedItemDetail& item) { row->setItem(item); });
}

PinnedListRow* PinnedPage::createRow(const PinnedItemDetail& item, QWidget* parent)
{
    auto* row = new PinnedListRow(item, parent);
    // The row's item of the moment: a kept row is told the newer one.
    connect(row, &PinnedListRow::removeRequested, this, [this, row] { unpin(row->item()); });
    // Capturing the bare row is enough: it is the sender, so the handler cannot be called once the
    // row is gone.
    connect(row, &PinnedListRow::openRequested, this, [this, row] { open(row->item()); });
    connect(row, &PinnedListRow::menuRequested, this, [this, row](QPoint at) { showMenu(row->item(), at, row); });
    return row;
}

void PinnedPage::open(const PinnedItemDetail& item)
{
    m_opener.openCachedById(this, item.displayName(), item.itemId);
}

// The row's own actions, for the right click and the menu key: a folder only unpins.
void PinnedPage::showMenu(const PinnedItemDetail& item, QPoint globalPosition, PinnedListRow* row)
{
    // The menu lies over the window and may outlive the page.
    const QPointer<PinnedPage> page(this);
    // Each action holds its own copy of the item, because the reference comes from the row, which
    // may be deleted before an entry is chosen.
    QList<PermissionMenuItem> entries;
    if (!item.isFolder) {
        entries.append({ AppIconGlyph::OpenInNew, kOpenLabel, std::nullopt, [page, item] {
                            if (page)
                                page->open(item);
                        } });
    }
    entries.append({ AppIconGlyph::Cloud, PinnedListRow::kRemoveLabel, std::nullopt, [page, item] {
                        if (page)
                            page->unpin(item);
                    } });
    fireAndForget(menuThenFocusBack(this, globalPosition, std::move(entries), row),
        QStringLiteral("menu d'un element hors ligne"));
}

// Both the row's remove signal and the menu entry end here. No row is touched directly; the list
// follows the cubit's next state.
void PinnedPage::unpin(const PinnedItemDetail& item)
{
    // The row goes when the watched pins change.
    fireAndForget(m_cubit->unpin(item.itemId), QStringLiteral("retrait d'un element hors ligne"));
    AppSnackbar::info(this, unpinnedText(item.displayName()));
}

} // namespace korvane

#include "moc_pinned_page.cpp"
