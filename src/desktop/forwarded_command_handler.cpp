/*
 * Routes a forwarded command line: a quit request ends the application, anything that parses as an
 * intent is pushed to the intents, and the rest is dropped without showing the window.
 */
#include "desktop/forwarded_command_handler.h"

#include "core/intents/shell_launch_intents.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/single_instance.h"
#include "desktop/system_notifier.h"

namespace korvane {

ForwardedCommandHandler::ForwardedCommandHandler(
    DesktopWindowController& window, ShellLaunchIntents& intents, SystemNotifier& notifier)
    : m_window(window)
    , m_intents(intents)
    , m_notifier(notifier)
{
}

void ForwardedCommandHandler::handle(const QStringList& args)
{
    if (SingleInstance::isQuitRequest(args)) {
        m_window.quit();
        return;
    }
    const std::optional<ShellLaunchIntent> intent = ShellLaunchIntent::parse(args);
    if (!intent)
        return;
    // A false result means the intent was not presented, so the window and a notification prompt
    // the user instead.
    if (m_intents.push(*intent)) {
        if (intent->action == ShellAction::openInApp)
            m_window.show();
        return;
    }
    // Nobody presents intents yet (typically nobody is signed in): it stays pending.
    m_window.show();
    m_notifier.notify(signInTitle, signInBody);
}

} // namespace korvane
