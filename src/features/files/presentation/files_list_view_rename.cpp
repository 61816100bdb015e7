// Renaming in place in the list: the one field over the name of the row being renamed.
#include "features/files/presentation/files_list_view.h"

#include "features/files/presentation/file_list_columns.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/inline_rename_field.h"

#include <QApplication>
#include <QListView>
#include <QRect>

namespace korvane {

InlineRenameField* FilesListView::renameField() const
{
    return m_renameField;
}

void FilesListView::setRenamingItemId(const std::optional<QString>& itemId)
{
    if (itemId == m_renamingId)
        return;
    m_renamingId = itemId;
    m_tile->setRenamingItemId(itemId);
    m_rows->viewport()->update();
    if (m_renameField) {
        // The keys of the list (Suppr, Échap, F2, arrows) work again once the field is
        // gone; left with the field, the focus would go nowhere.
        if (m_renameField->isAncestorOf(QApplication::focusWidget()))
            m_rows->setFocus(Qt::OtherFocusReason);
        m_renameField->hide();
        m_renameField->deleteLater();
        m_renameField = nullptr;
    }
    placeRenameField();
}

// The field covers the name of its row and follows it through scrolling and sorting;
// while the row is not listed (filtered out, or gone) there is no field.
void FilesListView::placeRenameField()
{
    if (!m_renamingId)
        return;
    // Only the view on screen edits the name: a field in the hidden one would take the
    // focus from the shown one's, which then gives up.
    if (!isVisible()) {
        if (m_renameField)
            m_renameField->hide();
        return;
    }
    int row = -1;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->itemAt(i).id == *m_renamingId) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        if (m_renameField)
            m_renameField->hide();
        return;
    }
    const DriveItem item = m_model->itemAt(row);
    if (!m_renameField) {
        m_renameField = new InlineRenameField(item.name, m_rows->viewport());
        connect(m_renameField, &InlineRenameField::submitted, this,
            [this, item](const QString& name) { Q_EMIT renameSubmitted(item, name); });
        connect(m_renameField, &InlineRenameField::cancelled, this, [this] { Q_EMIT renameCancelled(); });
    }
    const QRect rowRect = m_rows->visualRect(m_model->index(row));
    int left = 0;
    int width = 0;
    if (m_table) {
        const FileListTile::Layout& layout = m_tile->layout();
        const FileListColumns columns
            = FileListColumns::compute(rowRect.width(), layout.showOwnerColumn, layout.showSizeColumn);
        left = rowRect.left() + columns.nameLeft;
        width = columns.nameWidth;
    } else {
        left = rowRect.left() + 16 + FileListColumns::kLeadSide + FileListColumns::kNameGap;
        width = rowRect.width() - (left - rowRect.left()) - 16;
    }
    const int height = m_renameField->sizeHint().height() + 16;
    m_renameField->setGeometry(left, rowRect.center().y() - 15, qMax(80, width), height);
    m_renameField->show();
    m_renameField->raise();
}


} // namespace korvane
