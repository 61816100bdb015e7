/*
 * Turns a launch's arguments into an intent by checking the argument count, then the flag, then
 * the path, and gives nullopt at the first failure.
 */
#include "core/intents/shell_launch_intent.h"

namespace korvane {

std::optional<ShellLaunchIntent> ShellLaunchIntent::parse(const QStringList& args)
{
    if (args.size() < 2)
        return std::nullopt;
    const std::optional<ShellAction> action = shellActionFromFlag(args.at(0));
    if (!action)
        return std::nullopt;
    const QString& path = args.at(1);
    if (path.isEmpty())
        return std::nullopt;
    return ShellLaunchIntent { *action, path };
}

} // namespace korvane
