/*
 * Draws a fixed set of hits through a model and a delegate, and turns mouse and keyboard input on
 * them into signals that carry the item itself. The rows are filled once at construction, so new
 * hits need a new widget. Clicks reach it from the delegate as row numbers, activation from the
 * view, and the menu keys through an event filter; each path checks the row before reading the
 * model.
 */
#include "features/search/presentation/search_hit_list.h"

#include "design_system/theme/app_theme.h"
#include "design_system/support/click_echo_shield.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_list_model.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

namespace korvane {

SearchHitList::SearchHitList(const QList<DriveItem>& hits, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_rows(new QListView(this))
    , m_model(new FilesListModel(this))
    , m_tile(new FileListTile(clock, this))
{
    setObjectName(QStringLiteral("searchHitList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tile->setLayout(FileListTile::Layout { .table = true, .showOwnerColumn = true, .showSizeColumn = true });
    m_tile->setTheme(AppTheme::of(this));
    m_model->setItems(hits);
    m_rows->setObjectName(QStringLiteral("searchHitRows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(m_tile);
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setMouseTracking(true);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->viewport()->setCursor(Qt::PointingHandCursor);
    m_rows->viewport()->setAutoFillBackground(false);
    // Both scroll bars are off, so the view must be as tall as its content: 3 hits give three
    // times kTableRowHeight plus 2 pixels, and an empty list gives 2.
    m_rows->setFixedHeight(int(hits.size()) * FileListTile::kTableRowHeight + 2);
    column->addWidget(m_rows);
    // Gives a copy of the item, or nothing for a row outside the model, so what the handlers emit
    // does not depend on the model while receivers run.
    const auto itemAt = [this](int row) -> std::optional<DriveItem> {
        if (row < 0 || row >= m_model->rowCount())
            return std::nullopt;
        return m_model->itemAt(row);
    };
    // Hits are not selected: a click opens, as a double click does, and the rest of a
    // double click stays behind rather than act on what opened.
    connect(m_tile, &FileListTile::tapped, this, [this, itemAt](int row, Qt::KeyboardModifiers) {
        const std::optional<DriveItem> item = itemAt(row);
        if (!item)
            return;
        // The row's rectangle is in viewport coordinates and is shifted to global ones for the
        // shield. It is read before the signal, whose receivers may replace this list.
        const QRect clicked = m_rows->visualRect(m_model->index(row));
        new ClickEchoShield(window(), clicked.translated(m_rows->viewport()->mapToGlobal(QPoint(0, 0))));
        Q_EMIT openRequested(*item);
    });
    connect(m_tile, &FileListTile::contextMenuRequested, this, [this, itemAt](int row, const QPoint& position) {
        if (const std::optional<DriveItem> item = itemAt(row))
            Q_EMIT menuRequested(*item, position);
    });
    connect(m_rows, &QAbstractItemView::activated, this, [this, itemAt](const QModelIndex& index) {
        if (const std::optional<DriveItem> item = itemAt(index.row()))
            Q_EMIT openRequested(*item);
    });
    m_rows->installEventFilter(this);
}

// Sees the view's key presses before the view does; returning true keeps a handled menu key from
// it.
bool SearchHitList::eventFilter(QObject* watched, QEvent* event)
{
    // The menu key and Maj+F10 open the menu of the hit the keyboard is on, below it.
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must equal Shift exactly, so Ctrl+Shift+F10 is left to the view.
        const bool menuKey = key->key() == Qt::Key_Menu
            || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        const QModelIndex current = m_rows->currentIndex();
        if (menuKey && current.isValid() && current.row() < m_model->rowCount()) {
            const QRect row = m_rows->visualRect(current);
            Q_EMIT menuRequested(m_model->itemAt(current.row()), m_rows->viewport()->mapToGlobal(row.bottomLeft()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchHitList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The delegate works with the theme it was handed, so a new palette or style means handing it
    // over again and repainting the rows.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_tile->setTheme(AppTheme::of(this));
        m_rows->viewport()->update();
    }
}

} // namespace korvane

#include "moc_search_hit_list.cpp"
