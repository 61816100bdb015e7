/*
 * Turns the state of an activity cubit into one of four stacked pages: a spinner, an error text,
 * an empty notice or a scrolling list of rows. The constructor builds the pages, connects
 * stateChanged to render and renders once, but loads nothing. The first showEvent starts the load,
 * whose outcome returns through stateChanged. The item id is fixed at construction, so another
 * item needs another tab.
 */
#include "features/collaboration/presentation/item_activity_tab.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/application/item_activity_cubit.h"
#include "features/collaboration/presentation/activity_row.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

ItemActivityTab::ItemActivityTab(ActivityRemoteDatasource& remote, QString itemId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::make_unique<ItemActivityCubit>(remote))
    , m_itemId(std::move(itemId))
{
    setObjectName(QStringLiteral("detailsActivityTab"));
    m_body = new QStackedLayout(this);
    m_loading = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(28, m_loading), 0, Qt::AlignCenter);

    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("itemActivityError"));
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(16, 16, 16, 16);
    // Together with the stretch below the label, keeps the message in the middle of the height
    // however many lines it wraps to.
    errorColumn->addStretch(1);
    m_errorText = new QLabel(m_error);
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    TextStyleBinding::bind(
        m_errorText, [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().error); });
    // No retry here: the tab loads again when another item is shown.
    errorColumn->addWidget(m_errorText);
    errorColumn->addStretch(1);

    m_empty = new QLabel(QStringLiteral("Aucune activité récente."), this);
    m_empty->setObjectName(QStringLiteral("itemActivityEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    TextStyleBinding::bind(m_empty,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); });

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("itemActivityList"));
    // The content follows the width of the viewport, so with the horizontal bar off the rows are
    // laid out to fit and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    m_rows = new RowListHost(content);
    m_rows->setSeparated(true);
    column->addWidget(m_rows);
    column->addStretch(1);
    scroll->setWidget(content);
    m_list = scroll;

    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &ItemActivityTab::render);
    // Shows the spinner as long as the cubit holds neither an error nor entries, which covers the
    // time before the first load.
    render();
}

void ItemActivityTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loadStarted)
        return;
    // Show events come again when the user returns to the tab, and this flag lets only the first
    // one load. It is set before load(), so a show event arriving in the meantime does nothing,
    // and it stays set after a failure.
    m_loadStarted = true;
    load();
}

ItemActivityTab::~ItemActivityTab()
{
    // Detached before close(), so that a state change caused by closing can't reach render in a
    // half-destroyed tab.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void ItemActivityTab::load()
{
    // Nobody awaits the result here: render finds the entries or the error in the cubit's state.
    fireAndForget(m_cubit->load(m_itemId), QStringLiteral("historique d'activite d'un element"));
}

void ItemActivityTab::render()
{
    // Only the presence of the error counts; the text is the same for every failure.
    if (m_cubit->as<ItemActivityError>()) {
        m_errorText->setText(QStringLiteral("Erreur chargement activite"));
        m_body->setCurrentWidget(m_error);
        return;
    }
    const auto* loaded = m_cubit->as<ItemActivityLoaded>();
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->entries.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    QList<std::pair<QString, ActivityEntry>> keyed;
    for (const ActivityEntry& entry : loaded->entries)
        keyed.append({ entry.id, entry });
    // Keyed by entry id: the first callback creates a row, the second refreshes an existing one
    // with newer data.
    m_rows->setRows(
        keyed, [](const ActivityEntry& entry, QWidget* parent) { return new ActivityRow(entry, false, parent); },
        [](ActivityRow* row, const ActivityEntry& entry) { row->setEntry(entry); });
    m_body->setCurrentWidget(m_list);
}

} // namespace korvane

#include "moc_item_activity_tab.cpp"
