#include "features/shell/application/shell_intent_dispatcher.h"

namespace korvane {

QCoro::Task<> ShellIntentDispatcher::process(ShellIntentHandlers handlers, ShellLaunchIntent intent)
{
    if (handlers.mounted && !handlers.mounted())
        co_return;
    if (intent.action == ShellAction::syncNow) {
        if (handlers.syncNow)
            co_await handlers.syncNow();
        co_return;
    }
    const std::optional<ShellShareTarget> target
        = handlers.resolve ? handlers.resolve(intent.path) : std::optional<ShellShareTarget>();
    if (handlers.mounted && !handlers.mounted())
        co_return;
    if (!target) {
        if (handlers.notify)
            handlers.notify(kTitle, kNotSynced);
        co_return;
    }
    switch (intent.presentation()) {
    case ShellActionPresentation::silent:
        if (handlers.runSilent)
            co_await handlers.runSilent(intent.action, *target);
        co_return;
    case ShellActionPresentation::fullApp:
        if (handlers.openInApp)
            co_await handlers.openInApp(*target);
        co_return;
    case ShellActionPresentation::popup:
        if (handlers.runPopup)
            co_await handlers.runPopup(intent.action, *target);
        co_return;
    }
}

} // namespace korvane
