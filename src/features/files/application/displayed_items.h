#pragma once

#include "features/files/application/files_sort_state.h"
#include "features/files/domain/file_filter_engine.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

// Where in a folder's items each row the list shows comes from, in display order: the
// items the filter keeps, sorted by the sort state (sizes as integers, modification times,
// or names in lower case by plain code-unit order; reversed for descending), folders
// first then files. Equal keys keep the folder's own order.
//
// The order is found as it is asked for: the first rows at once, the others the first
// time a row past them is asked for. A large folder's first screen is shown without
// sorting all its items, which for 100,000 items took ten times the painting of the
// screen. The items are kept (shared) until the order is whole.
class DisplayedOrder {
public:
    DisplayedOrder();
    DisplayedOrder(QList<DriveItem> items, const FilesSortState& sort, const FileFilterEngine& filter,
        std::size_t firstRows);
    // An order already whole.
    explicit DisplayedOrder(std::vector<quint32> rows);
    DisplayedOrder(DisplayedOrder&&) noexcept;
    DisplayedOrder& operator=(DisplayedOrder&&) noexcept;
    ~DisplayedOrder();

    std::size_t size() const { return m_rows.size(); }
    // The item's place for the row; the rest of the order is found first when the row
    // lies past the rows found so far.
    quint32 at(std::size_t row) const
    {
        if (row >= m_ready)
            complete();
        return m_rows[row];
    }
    const std::vector<quint32>& rows() const
    {
        complete();
        return m_rows;
    }
    bool isWhole() const { return m_ready == m_rows.size(); }
    void complete() const;

private:
    struct Pending;
    mutable std::vector<quint32> m_rows;
    mutable std::size_t m_ready = 0;
    mutable std::unique_ptr<Pending> m_pending;
};

std::vector<quint32> displayedOrder(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter);

// What the list shows of a folder's items, in display order: the items the filter keeps,
// sorted, folders first then files. Equal keys keep the folder's own order.
QList<DriveItem> displayedItems(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter);

} // namespace korvane
