#pragma once

#include <QString>
#include <array>
#include <optional>

namespace korvane {

// What an Explorer verb asks the application to do with one path, in declaration order.
enum class ShellAction {
    share,
    copyLink,
    passwordLink,
    expiryLink,
    sendToUser,
    showShares,
    syncNow,
    openInApp,
    openInBrowser,
    showDetails,
    showActivity,
    removeShares,
    managePermissions,
};

// How an action is shown: without the window, in the compact pop-up, or in the full window.
enum class ShellActionPresentation { silent, popup, fullApp };

inline constexpr std::array<ShellAction, 13> kAllShellActions = {
    ShellAction::share,
    ShellAction::copyLink,
    ShellAction::passwordLink,
    ShellAction::expiryLink,
    ShellAction::sendToUser,
    ShellAction::showShares,
    ShellAction::syncNow,
    ShellAction::openInApp,
    ShellAction::openInBrowser,
    ShellAction::showDetails,
    ShellAction::showActivity,
    ShellAction::removeShares,
    ShellAction::managePermissions,
};

ShellActionPresentation presentation(ShellAction action);

// Whether the Explorer context menu offers the action as a verb.
bool isExplorerVerb(ShellAction action);

// The command-line flag of an action ("--share", ...).
QString shellActionFlag(ShellAction action);

// The action of an exact (case-sensitive) flag, or none.
std::optional<ShellAction> shellActionFromFlag(const QString& flag);

} // namespace korvane
