#include "features/pinning/application/pinned_cubit.h"

#include "features/pinning/application/pinning_service.h"

namespace korvane {

PinnedCubit::PinnedCubit(PinningService& service, QObject* parent)
    : StateHolder<PinnedState>(PinnedLoading {}, parent)
    , m_service(service)
    , m_pins(service.watchPinnedDetailed())
{
    connect(m_pins.get(), &LiveQueryBase::updated, this, [this] { publish(PinnedLoaded { m_pins->value() }); });
    // A failed re-read after a list arrived keeps that list on screen: it is still the
    // best known one.
    connect(m_pins.get(), &LiveQueryBase::failed, this, [this](const QString& message) {
        if (!m_pins->hasValue())
            publish(PinnedError { message });
    });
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

#include "moc_pinned_cubit.cpp"
