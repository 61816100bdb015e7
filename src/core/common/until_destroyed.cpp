#include "core/common/until_destroyed.h"

#include <QCoreApplication>

namespace korvane {

void UntilDestroyed::await_suspend(std::coroutine_handle<> waiting)
{
    // Addressed to the application, which outlives the object.
    QObject::connect(
        m_object.data(), &QObject::destroyed, QCoreApplication::instance(), [waiting] { waiting.resume(); },
        Qt::QueuedConnection);
}

} // namespace korvane
