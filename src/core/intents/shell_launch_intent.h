#pragma once

#include "core/intents/shell_action.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// One action asked for one local path, taken from a command line.
struct ShellLaunchIntent {
    ShellAction action = ShellAction::share;
    QString path;

    bool operator==(const ShellLaunchIntent&) const = default;

    ShellActionPresentation presentation() const { return korvane::presentation(action); }

    // An intent only when the first argument is exactly an action flag and the second a
    // non-empty path; anything after them is ignored.
    static std::optional<ShellLaunchIntent> parse(const QStringList& args);
    static QString flagFor(ShellAction action) { return shellActionFlag(action); }

    // The main window starts hidden for an intent shown silently or in the pop-up; with
    // no intent, or one for the full window, it is shown.
    static bool windowStartsHidden(const std::optional<ShellLaunchIntent>& intent)
    {
        return intent && intent->presentation() != ShellActionPresentation::fullApp;
    }
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::ShellLaunchIntent)
