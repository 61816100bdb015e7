/*
 * Takes one launch intent to its handler: synchronise-now goes straight to its own, while the
 * other actions first have their path resolved to a target and are then switched on presentation.
 * A handler left empty is skipped without error.
 */
#include "features/shell/application/shell_intent_dispatcher.h"

namespace korvane {

// Both parameters are taken by value, so they live in the coroutine frame across each suspension.
QCoro::Task<> ShellIntentDispatcher::process(ShellIntentHandlers handlers, ShellLaunchIntent intent)
{
    if (handlers.mounted && !handlers.mounted())
        co_return;
    if (intent.action == ShellAction::syncNow) {
        if (handlers.syncNow) {
            QCoro::Task<> syncing = handlers.syncNow();
            co_await std::move(syncing);
        }
        co_return;
    }
    // Without a resolver the target stays empty, and the intent is refused below as not
    // synchronised.
    const std::optional<ShellShareTarget> target
        = handlers.resolve ? handlers.resolve(intent.path) : std::optional<ShellShareTarget>();
    // Asked again because resolve is a callback, after which the layout may be gone.
    if (handlers.mounted && !handlers.mounted())
        co_return;
    if (!target) {
        if (handlers.notify)
            handlers.notify(kTitle, kNotSynced);
        co_return;
    }
    // Each handler's task is bound first: no temporary lives across the suspension.
    std::optional<QCoro::Task<>> running;
    switch (intent.presentation()) {
    case ShellActionPresentation::silent:
        if (handlers.runSilent)
            running.emplace(handlers.runSilent(intent.action, *target));
        break;
    case ShellActionPresentation::fullApp:
        if (handlers.openInApp)
            running.emplace(handlers.openInApp(*target));
        break;
    case ShellActionPresentation::popup:
        if (handlers.runPopup)
            running.emplace(handlers.runPopup(intent.action, *target));
        break;
    }
    if (running)
        co_await std::move(*running);
}

} // namespace korvane
