#pragma once

#include "core/intents/shell_launch_intent.h"

#include <QObject>
#include <optional>

namespace korvane {

// Hands launch intents to the root layout: one pending slot for whoever starts later,
// and a broadcast signal for whoever listens now. The signal keeps no history.
class ShellLaunchIntents : public QObject {
    Q_OBJECT
public:
    explicit ShellLaunchIntents(QObject* parent = nullptr);

    // Publishes the intent when someone listens (true); otherwise it replaces the
    // pending intent (false).
    bool push(const ShellLaunchIntent& intent);

    // The pending intent, if any; the slot is empty afterwards.
    std::optional<ShellLaunchIntent> take();

    // Start-up stores the first launch's intent (or none) before any forwarded one.
    void setPending(std::optional<ShellLaunchIntent> intent) { m_pending = std::move(intent); }
    const std::optional<ShellLaunchIntent>& pending() const { return m_pending; }

    bool hasListeners() const;

Q_SIGNALS:
    void intentPublished(const korvane::ShellLaunchIntent& intent);

private:
    std::optional<ShellLaunchIntent> m_pending;
};

} // namespace korvane
