/*
 * Turns the live list of pin rows into a set of item ids. The set is rebuilt whole on every
 * update, so an unpinned id drops out; a failed read publishes nothing and the last set stays.
 */
#include "features/pinning/application/pinned_items_cubit.h"

#include "features/pinning/application/pinning_service.h"

namespace korvane {

PinnedItemsCubit::PinnedItemsCubit(PinningService& service, QObject* parent)
    : StateHolder<QSet<QString>>({}, parent)
    , m_pins(service.watchPinned())
{
    connect(m_pins.get(), &LiveQueryBase::updated, this, [this] {
        QSet<QString> ids;
        for (const PinnedItemRow& row : m_pins->value())
            ids.insert(row.itemId);
        publish(std::move(ids));
    });
}

PinnedItemsCubit::~PinnedItemsCubit() = default;

void PinnedItemsCubit::close()
{
    m_pins.reset();
    StateHolder::close();
}

} // namespace korvane

#include "moc_pinned_items_cubit.cpp"
