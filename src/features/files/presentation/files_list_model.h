#pragma once

#include "features/files/application/displayed_items.h"
#include "shared_models/drive_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace korvane {

// The rows of the file list, in display order. Rows are drawn by FileListTile from the
// items themselves, so no item is copied into per-cell values, nor into the rows: a row is
// a place in the folder's own list, which the model shares. The order may be found as the
// rows are asked for (DisplayedOrder): laying the rows out asks for none of them.
class FilesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FilesListModel(QObject* parent = nullptr);

    // Replaces the rows with `source`'s items at the places `order` gives, in that order;
    // nothing happens when the rows are the same items.
    void setRows(QList<DriveItem> source, DisplayedOrder order);
    void setRows(QList<DriveItem> source, std::vector<quint32> order);
    // Replaces the rows with `items` in their own order.
    void setItems(QList<DriveItem> items);
    // The rows' items as one list, made when first asked for after a change.
    const QList<DriveItem>& items() const;
    const DriveItem& itemAt(int row) const { return m_source.at(m_order.at(std::size_t(row))); }
    // Whether every row's item is known without finding the rest of the order.
    bool isOrderWhole() const { return m_order.isWhole(); }
    void completeOrder() const { m_order.complete(); }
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
    bool sameRows(const QList<DriveItem>& source, const DisplayedOrder& order) const;

    QList<DriveItem> m_source;
    DisplayedOrder m_order;
    mutable std::optional<QList<DriveItem>> m_items;
};

} // namespace korvane
