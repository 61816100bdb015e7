#include "features/pinning/application/pinned_cubit.h"

#include "features/pinning/application/pinning_service.h"

namespace korvane {

PinnedCubit::PinnedCubit(PinningService& service, QObject* parent)
    : StateHolder<PinnedState>(PinnedLoading {}, parent)
    , m_service(service)
    , m_pins(service.watchPinnedDetailed())
{
    connect(m_pins.get(), &LiveQueryBase::updated, this, [this] { publish(PinnedLoaded { m_pins->value() }); });
}

PinnedCubit::~PinnedCubit() = default;

QCoro::Task<> PinnedCubit::unpin(QString itemId)
{
    return m_service.unpin(std::move(itemId));
}

void PinnedCubit::close()
{
    m_pins.reset();
    StateHolder::close();
}

} // namespace korvane
