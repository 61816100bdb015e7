#pragma once

#include <QString>

namespace korvane {

class TimerSource;

// Copies secrets (second-factor key and link, recovery codes) to the system clipboard
// marked with the hint that clipboard managers honour to keep them out of their history,
// and clears the clipboard after a while if it still holds the same secret. Nothing of
// the secret is kept meanwhile but its digest.
class SecretClipboard {
public:
    SecretClipboard() = delete;

    static constexpr int clearAfterMs = 45'000;
    static constexpr const char* passwordManagerHintFormat = "x-kde-passwordManagerHint";

    // The timers default to Qt's; the wipe outlives whoever asked for the copy.
    static void copy(const QString& secret, TimerSource* timers = nullptr);
};

} // namespace korvane
