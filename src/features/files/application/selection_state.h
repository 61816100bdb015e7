#pragma once

#include "shared_models/drive_item.h"

#include <QHash>
#include <QList>
#include <QString>

namespace korvane {

// The selected items of a browser page, in the order they were selected, with a lookup by
// id so a list of thousands of rows can ask each row's state cheaply.
class SelectionState {
public:
    SelectionState() = default;
    // Later duplicates of an id are dropped.
    explicit SelectionState(QList<DriveItem> items);

    const QList<DriveItem>& items() const { return m_items; }
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(const QString& id) const { return m_index.contains(id); }

    bool operator==(const SelectionState& other) const { return m_items == other.m_items; }

private:
    QList<DriveItem> m_items;
    QHash<QString, qsizetype> m_index;
};

} // namespace korvane
