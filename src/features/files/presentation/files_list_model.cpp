#include "features/files/presentation/files_list_model.h"

#include "core/common/file_name_bytes.h"

#include <QStringList>

namespace korvane {

FilesListModel::FilesListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void FilesListModel::setItems(QList<DriveItem> items)
{
    if (items == m_items)
        return;
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int FilesListModel::rowOf(const QString& itemId) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == itemId)
            return int(i);
    }
    return -1;
}

int FilesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QModelIndex FilesListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
        return {};
    return createIndex(row, column);
}

QVariant FilesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const DriveItem& item = m_items.at(index.row());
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
    return words.join(QStringLiteral(", "));
}

} // namespace korvane

#include "moc_files_list_model.cpp"
