#pragma once

#include "shared_models/drive_item.h"

#include <QAbstractListModel>
#include <QList>

namespace korvane {

// The rows of the file list, in display order. Rows are drawn by FileListTile from the
// items themselves, so no item is copied into per-cell values.
class FilesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FilesListModel(QObject* parent = nullptr);

    // Replaces the rows; nothing happens when they are the same.
    void setItems(QList<DriveItem> items);
    const QList<DriveItem>& items() const { return m_items; }
    const DriveItem& itemAt(int row) const { return m_items.at(row); }
    int rowOf(const QString& itemId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The list view asks for every row's index when it lays the rows out: answered
    // without the generic checks' two virtual calls.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    // DisplayRole: the name; AccessibleTextRole: the kind word, the name and "partagé"
    // for a shared item.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString accessibleLabel(const DriveItem& item);

private:
    QList<DriveItem> m_items;
};

} // namespace korvane
