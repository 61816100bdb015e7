#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/selection_state.h"

#include <QMetaObject>
#include <QSet>
#include <optional>

namespace korvane {

class DeletionBroadcaster;

// The items selected on one browser page. Items trashed or deleted for good anywhere in
// the application leave the selection by themselves.
class SelectionCubit : public StateHolder<SelectionState> {
    Q_OBJECT
public:
    explicit SelectionCubit(DeletionBroadcaster& deletions, QObject* parent = nullptr);
    ~SelectionCubit() override;

    bool contains(const QString& id) const { return state().contains(id); }
    qsizetype count() const { return state().count(); }
    // The one selected item when exactly one is selected.
    std::optional<DriveItem> only() const;
    qint64 selectedSizeBytes() const;

    void clear();
    // Removes the item when selected, else adds it at the end.
    void toggle(const DriveItem& item);
    // Adds every item of `list` between the anchor and the target, both included, to
    // the selection; only the target when the anchor is not listed; nothing when the
    // target is not listed.
    void selectRange(const QString& anchorId, const QString& targetId, const QList<DriveItem>& list);
    // Exactly these items, in this order.
    void selectAll(const QList<DriveItem>& list);
    // Publishes only when one of the ids was selected.
    void removeMany(const QSet<QString>& ids);

    void close() override;

private:
    QMetaObject::Connection m_deletionSubscription;
};

} // namespace korvane
