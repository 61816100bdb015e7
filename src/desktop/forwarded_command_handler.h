#pragma once

#include <QStringList>

namespace korvane {

class DesktopWindowController;
class ShellLaunchIntents;
class SystemNotifier;

// What the running instance does with a command line forwarded by a later launch: quit,
// hand an intent to the root layout, or keep it pending and ask the user to sign in.
class ForwardedCommandHandler {
public:
    static inline const QString signInTitle = QStringLiteral("Korvane");
    static inline const QString signInBody = QStringLiteral("Connectez-vous à Korvane pour terminer l'action.");

    ForwardedCommandHandler(DesktopWindowController& window, ShellLaunchIntents& intents, SystemNotifier& notifier);

    void handle(const QStringList& args);

private:
    DesktopWindowController& m_window;
    ShellLaunchIntents& m_intents;
    SystemNotifier& m_notifier;
};

} // namespace korvane
