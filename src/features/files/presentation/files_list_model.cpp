/*
 * Serves a folder's items to Qt views as a flat list in which each row is a place in a shared
 * source list, looked up through a display order. Every replacement of the rows ends in one
 * setter, which swaps source and order together inside a model reset, since the places only make
 * sense for their own list. The flattened item list is a cache, dropped by that reset and rebuilt
 * on demand.
 */
#include "features/files/presentation/files_list_model.h"

#include "core/common/file_name_bytes.h"

#include <QStringList>
#include <numeric>
#include <utility>

namespace korvane {

FilesListModel::FilesListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void FilesListModel::setRows(QList<DriveItem> source, std::vector<quint32> order)
{
    setRows(std::move(source), DisplayedOrder(std::move(order)));
}

void FilesListModel::setRows(QList<DriveItem> source, DisplayedOrder order)
{
    // An equal result keeps the old source and order, and skips a reset that would cost views
    // their current index.
    if (sameRows(source, order))
        return;
    beginResetModel();
    m_source = std::move(source);
    m_order = std::move(order);
    // Dropped before endResetModel(), whose signal may lead straight back to items().
    m_items.reset();
    endResetModel();
}

void FilesListModel::setItems(QList<DriveItem> items)
{
    // Identity order: three items give 0, 1, 2. The size is read before `items` is moved from.
    std::vector<quint32> order(std::size_t(items.size()));
    std::iota(order.begin(), order.end(), quint32(0));
    setRows(std::move(items), std::move(order));
}

bool FilesListModel::sameRows(const QList<DriveItem>& source, const DisplayedOrder& order) const
{
    if (order.size() != m_order.size())
        return false;
    for (std::size_t row = 0; row < order.size(); ++row) {
        const DriveItem& incoming = source.at(order.at(row));
        const DriveItem& shown = m_source.at(m_order.at(row));
        // Lists sharing storage yield the same address, which spares the field comparison.
        if (&incoming != &shown && incoming != shown)
            return false;
    }
    return true;
}

const QList<DriveItem>& FilesListModel::items() const
{
    if (!m_items) {
        QList<DriveItem> rows;
        rows.reserve(qsizetype(m_order.size()));
        for (const quint32 place : m_order.rows())
            rows.append(m_source.at(place));
        m_items = std::move(rows);
    }
    // The reference holds until setRows() next changes the rows.
    return *m_items;
}

int FilesListModel::rowOf(const QString& itemId) const
{
    const std::vector<quint32>& order = m_order.rows();
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (m_source.at(order[row]).id == itemId)
            return int(row);
    }
    // A linear search: the first match wins, and -1 means no row has the id.
    return -1;
}

int FilesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QModelIndex FilesListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || std::size_t(row) >= m_order.size())
        return {};
    return createIndex(row, column);
}

QVariant FilesListModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a reset may lie past a now shorter order.
    if (!index.isValid() || std::size_t(index.row()) >= m_order.size())
        return {};
    const DriveItem& item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayName(item.name);
    case Qt::AccessibleTextRole:
        return accessibleLabel(item);
    default:
        return {};
    }
}

QString FilesListModel::accessibleLabel(const DriveItem& item)
{
    QStringList words { item.isFolder() ? QStringLiteral("Dossier") : QStringLiteral("Fichier"), displayName(item.name) };
    if (item.shared)
        words.append(QStringLiteral("partagé"));
    // A shared folder displayed as Photos reads "Dossier, Photos, partagé".
    return words.join(QStringLiteral(", "));
}

} // namespace korvane

#include "moc_files_list_model.cpp"
