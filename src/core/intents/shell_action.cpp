/*
 * Keeps the flag, the presentation and the Explorer visibility of every shell action in one table.
 * Lookups by action index the table directly, while the lookup by flag searches it.
 */
#include "core/intents/shell_action.h"

namespace korvane {

namespace {
struct ActionRow {
    ShellAction action;
    const char* flag;
    ShellActionPresentation presentation;
    // False for sendToUser and managePermissions, whose flags shellActionFromFlag still
    // recognises.
    bool explorerVerb;
};

// Rows must follow the declaration order of ShellAction: syncNow has the value 6 and must be
// kRows[6]. A row added or moved out of step would silently give actions another one's flag and
// presentation.
constexpr ActionRow kRows[] = {
    { ShellAction::share, "--share", ShellActionPresentation::popup, true },
    { ShellAction::copyLink, "--copy-link", ShellActionPresentation::silent, true },
    { ShellAction::passwordLink, "--password-link", ShellActionPresentation::popup, true },
    { ShellAction::expiryLink, "--expiry-link", ShellActionPresentation::popup, true },
    { ShellAction::sendToUser, "--send-to-user", ShellActionPresentation::popup, false },
    { ShellAction::showShares, "--show-shares", ShellActionPresentation::popup, true },
    { ShellAction::syncNow, "--sync-now", ShellActionPresentation::silent, true },
    { ShellAction::openInApp, "--open-in-app", ShellActionPresentation::fullApp, true },
    { ShellAction::openInBrowser, "--open-in-browser", ShellActionPresentation::silent, true },
    { ShellAction::showDetails, "--show-details", ShellActionPresentation::popup, true },
    { ShellAction::showActivity, "--show-activity", ShellActionPresentation::popup, true },
    { ShellAction::removeShares, "--remove-shares", ShellActionPresentation::popup, true },
    { ShellAction::managePermissions, "--manage-permissions", ShellActionPresentation::popup, false },
};

const ActionRow& rowOf(ShellAction action)
{
    // No bounds check: the action must be a declared enumerator, 0 to 12.
    return kRows[static_cast<int>(action)];
}
} // namespace

ShellActionPresentation presentation(ShellAction action)
{
    return rowOf(action).presentation;
}

bool isExplorerVerb(ShellAction action)
{
    return rowOf(action).explorerVerb;
}

QString shellActionFlag(ShellAction action)
{
    return QString::fromLatin1(rowOf(action).flag);
}

std::optional<ShellAction> shellActionFromFlag(const QString& flag)
{
    // The whole text must match, so "--Share", "--share=x" and an empty string all give none.
    for (const ActionRow& row : kRows) {
        if (flag == QLatin1String(row.flag))
            return row.action;
    }
    return std::nullopt;
}

} // namespace korvane
