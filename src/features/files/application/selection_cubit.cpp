/*
 * Holds the selection of a page; each change publishes a whole new SelectionState, whose
 * constructor drops duplicate ids and rebuilds the lookup. Deletion events feed removeMany() until
 * close() or destruction cuts the subscription.
 */
#include "features/files/application/selection_cubit.h"

#include "features/files/application/deletion_broadcaster.h"

namespace korvane {

SelectionCubit::SelectionCubit(DeletionBroadcaster& deletions, QObject* parent)
    : StateHolder(SelectionState {}, parent)
{
    m_deletionSubscription
        = connect(&deletions, &DeletionBroadcaster::events, this, [this](const DeletionEvent& event) {
              // A restore takes nothing away, so it is the one operation that leaves the selection
              // alone.
              if (event.operation != DeletionOperation::Restored)
                  removeMany(event.itemIds);
          });
}

SelectionCubit::~SelectionCubit()
{
    disconnect(m_deletionSubscription);
}

void SelectionCubit::close()
{
    // Cut before the holder closes, so that no later event makes removeMany() publish on it.
    disconnect(m_deletionSubscription);
    StateHolder::close();
}

std::optional<DriveItem> SelectionCubit::only() const
{
    if (state().count() != 1)
        return std::nullopt;
    return state().items().first();
}

qint64 SelectionCubit::selectedSizeBytes() const
{
    qint64 total = 0;
    for (const DriveItem& item : state().items())
        total += item.size;
    return total;
}

void SelectionCubit::clear()
{
    publish(SelectionState {});
}

void SelectionCubit::toggle(const DriveItem& item)
{
    QList<DriveItem> items = state().items();
    // Matched by id alone, so an item whose other fields changed since it was selected is still
    // deselected.
    if (state().contains(item.id))
        items.removeIf([&item](const DriveItem& selected) { return selected.id == item.id; });
    else
        items.append(item);
    publish(SelectionState(std::move(items)));
}

void SelectionCubit::selectRange(const QString& anchorId, const QString& targetId, const QList<DriveItem>& list)
{
    const auto indexOf = [&list](const QString& id) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype target = indexOf(targetId);
    if (target < 0)
        return;
    const qsizetype anchor = indexOf(anchorId);
    QList<DriveItem> items = state().items();
    // An unlisted anchor reduces the range to the target. Otherwise the ends are put in order:
    // anchor 5 and target 2 give rows 2 to 5.
    const qsizetype from = anchor < 0 ? target : qMin(anchor, target);
    const qsizetype to = anchor < 0 ? target : qMax(anchor, target);
    // Rows already selected are appended again, and SelectionState then keeps their first place:
    // [C] plus the range A to C gives [C, A, B].
    for (qsizetype i = from; i <= to; ++i)
        items.append(list.at(i));
    publish(SelectionState(std::move(items)));
}

void SelectionCubit::selectAll(const QList<DriveItem>& list)
{
    publish(SelectionState(list));
}

void SelectionCubit::removeMany(const QSet<QString>& ids)
{
    // Looks before copying the list, as the deleted ids may concern no item selected here.
    bool any = false;
    for (const QString& id : ids) {
        if (state().contains(id)) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    QList<DriveItem> items = state().items();
    items.removeIf([&ids](const DriveItem& item) { return ids.contains(item.id); });
    publish(SelectionState(std::move(items)));
}

} // namespace korvane

#include "moc_selection_cubit.cpp"
