/*
 * Draws the list of uploads as a card: a header with title, summary and bulk buttons above a
 * scrolling list of tiles. New state comes in through setTasks, which turns the tasks into rows,
 * hands them to the row host and sets the summary and the visibility of the list and the failure
 * buttons from the same tasks. Requests go the other way: clicks on the header and the tiles are
 * passed on as the card's own signals, and the card itself changes no task. The constructor must
 * build header and list before its closing setTasks call, which uses both.
 */
#include "features/upload/presentation/transfers_card.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/upload/application/transfers_summary.h"
#include "features/upload/presentation/transfer_rows.h"
#include "features/upload/presentation/transfer_task_tile.h"
#include "l10n/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kCardRadius = 12;

// The tooltip doubles as the accessible name, because a button that shows just an icon has no text
// for a screen reader to read.
AppIconButton* headerIcon(AppIconGlyph glyph, const QString& name, const QString& tooltip, QWidget* parent)
{
    auto* button = new AppIconButton(glyph, 18, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setButtonSize(32);
    return button;
}

} // namespace

TransfersCard::TransfersCard(QWidget* parent)
    : OutlinedBox(parent)
{
    setRadius(kCardRadius);
    setObjectName(QStringLiteral("transfersCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Also fills m_header, m_summary, m_retryAll and m_clearFailed, which setTasks and fullHeight
    // use without a null check.
    column->addWidget(buildHeader());
    m_divider = new Divider(this);
    column->addWidget(m_divider);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("transfersList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list takes what the header leaves, down to nothing: a scroll area's own minimum
    // would otherwise make the layout squeeze the header of a short card, its title drawn
    // over its summary.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget below gives it to the scroll area, which then owns and
    // deletes it.
    m_rows = new RowListHost;
    m_rows->setAutoFillBackground(false);
    m_rows->setSeparated(true);
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll, 1);
    // Puts the new card in its empty state: divider, list and both failure buttons hidden. It has
    // to stay last, since it uses the widgets made above.
    setTasks({});
}

QWidget* TransfersCard::buildHeader()
{
    m_header = new QWidget(this);
    // A card held short by the window takes its height from the rows, never from the
    // header, whose title and summary would otherwise be drawn over one another.
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(m_header);
    column->setContentsMargins(16, 8, 8, 12);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Transferts"), m_header);
    title->setObjectName(QStringLiteral("transfersTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TextStyleBinding::bind(title, [](const AppTheme& t) { return t.text().titleSmall.withWeight(600); });
    // The stretch gives the title the spare width, which pushes the buttons to the right edge.
    row->addWidget(title, 1);
    // The title's line joins the column before its buttons exist; those added to it further down
    // still land beside the title, from left to right in the order they are added, while the
    // summary goes below.
    column->addLayout(row);
    // On a line of its own: the counts must not be cut by the actions beside the title.
    m_summary = new QLabel(m_header);
    m_summary->setObjectName(QStringLiteral("transfersSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TextStyleBinding::bind(
        m_summary, [](const AppTheme& t) { return t.text().bodySmall.withColor(t.colors().onSurfaceVariant); });
    column->addWidget(m_summary);

    m_retryAll = new AppButton(QStringLiteral("Tout réessayer"), AppButtonVariant::Text, m_header);
    m_retryAll->setObjectName(QStringLiteral("retryAllButton"));
    m_retryAll->setLeadingIcon(AppIconGlyph::Refresh);
    m_retryAll->setSize(AppButtonSize::Small);
    // clicked carries a bool that the card's signal does not take; Qt drops it when one signal is
    // connected to the other.
    connect(m_retryAll, &QAbstractButton::clicked, this, &TransfersCard::retryAllRequested);
    row->addWidget(m_retryAll);
    m_clearFailed = headerIcon(
        AppIconGlyph::Sweep, QStringLiteral("clearFailedButton"), QStringLiteral("Effacer les échecs"), m_header);
    connect(m_clearFailed, &QAbstractButton::clicked, this, &TransfersCard::clearFailedRequested);
    row->addWidget(m_clearFailed);
    // This button and the close button stay local variables: unlike the two failure buttons,
    // setTasks never shows or hides them.
    auto* clearCompleted = headerIcon(
        AppIconGlyph::ClearAll, QStringLiteral("clearCompletedButton"), QStringLiteral("Effacer terminés"), m_header);
    connect(clearCompleted, &QAbstractButton::clicked, this, &TransfersCard::clearCompletedRequested);
    row->addWidget(clearCompleted);
    auto* close
        = headerIcon(AppIconGlyph::Close, QStringLiteral("closeTransfersButton"), QStringLiteral("Fermer"), m_header);
    connect(close, &QAbstractButton::clicked, this, &TransfersCard::closeRequested);
    row->addWidget(close);
    return m_header;
}

// Replaces the whole content, so the caller passes the full list each time, not a change to it.
void TransfersCard::setTasks(const QList<UploadTask>& tasks)
{
    QList<std::pair<QString, TransferRow>> rows;
    rows.reserve(tasks.size());
    // Looked up on each call, so a locale provided on an ancestor since the last call is used for
    // the new rows.
    const AppL10n& l10n = AppL10n::of(this);
    for (const UploadTask& task : tasks)
        rows.append({ task.id, uploadRow(task, l10n) });
    // Each row travels with its task id. The first callback builds a tile for a row, the second
    // passes a new row to a tile that already exists.
    m_rows->setRows(
        rows, [this](const TransferRow& row, QWidget* parent) { return createTile(row, parent); },
        [](TransferTaskTile* tile, const TransferRow& row) { tile->setRow(row); });
    const TransferCounts counts = transferCounts(tasks);
    m_summary->setText(transfersSummary(counts));
    // Without a row the card is its header alone.
    const bool listed = !rows.isEmpty();
    m_divider->setVisible(listed);
    m_scroll->setVisible(listed);
    // One failed task among five is enough to show both buttons; with none, both are hidden and
    // the title takes their room.
    m_retryAll->setVisible(counts.failed > 0);
    m_clearFailed->setVisible(counts.failed > 0);
}

// The connections are made once, when the tile is built. They stay right after setRow because each
// signal carries the task id.
TransferTaskTile* TransfersCard::createTile(const TransferRow& row, QWidget* parent)
{
    auto* tile = new TransferTaskTile(row, parent);
    connect(tile, &TransferTaskTile::cancelRequested, this, &TransfersCard::cancelRequested);
    connect(tile, &TransferTaskTile::retryRequested, this, &TransfersCard::retryRequested);
    connect(tile, &TransferTaskTile::removeRequested, this, &TransfersCard::removeRequested);
    return tile;
}

// With a header of 70 and rows of 200 this gives 70 + 1 + 200 = 271; with no task it gives 70.
int TransfersCard::fullHeight() const
{
    // The layouts' own hints: up to date even before the rows were ever laid out.
    const int header = m_header->layout()->totalSizeHint().height();
    // isVisibleTo asks whether the list would show if the card did, so the result is also right
    // while the card itself is still hidden.
    return m_scroll->isVisibleTo(this) ? header + 1 + m_rows->layout()->totalSizeHint().height() : header;
}

} // namespace korvane

#include "moc_transfers_card.cpp"
