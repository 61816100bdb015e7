/*
 * Routes an intent by whether a slot is connected at the moment of the push: emitted at once if
 * so, otherwise parked until someone takes it.
 */
#include "core/intents/shell_launch_intents.h"

#include <QMetaMethod>

namespace korvane {

ShellLaunchIntents::ShellLaunchIntents(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ShellLaunchIntent>();
}

bool ShellLaunchIntents::hasListeners() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ShellLaunchIntents::intentPublished);
    return isSignalConnected(signal);
}

bool ShellLaunchIntents::push(const ShellLaunchIntent& intent)
{
    if (!hasListeners()) {
        m_pending = intent;
        return false;
    }
    Q_EMIT intentPublished(intent);
    return true;
}

std::optional<ShellLaunchIntent> ShellLaunchIntents::take()
{
    std::optional<ShellLaunchIntent> taken = std::move(m_pending);
    // A moved-from optional still counts as holding a value, so the reset is what empties the
    // slot.
    m_pending.reset();
    return taken;
}

} // namespace korvane

#include "moc_shell_launch_intents.cpp"
