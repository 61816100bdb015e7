#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// What the browser's status bar shows, as plain values: the screen maps icons, tones
// and actions onto the design system's segments.
struct FilesStatusSegment {
    enum class Icon { person, business, folder, storage, offlinePin, checkBox, cloudOff, syncProblem, cloudDone, sync };
    enum class Tone { normal, warning, error };
    enum class Action { none, syncNow, openTransfers };

    Icon icon = Icon::folder;
    QString label;
    QString tooltip;
    Tone tone = Tone::normal;
    Action action = Action::none;

    bool operator==(const FilesStatusSegment&) const = default;
};

// The organization's storage as the quota holder sums it up.
struct FilesQuotaSummary {
    bool configured = false;
    qint64 usedBytes = 0;
    // None: unlimited.
    std::optional<qint64> allowedBytes;
    // Share of the allowed bytes from which the quota shows as a warning.
    double warningRatio = 0.9;

    bool operator==(const FilesQuotaSummary&) const = default;
};

struct FilesStatusBarInputs {
    struct DriveSummary {
        bool personal = false;
        QString name;
    };
    enum class Sync { idle, syncing, error, offline, paused };

    std::optional<DriveSummary> drive;
    // None when no quota holder is available or it holds no summary yet.
    std::optional<FilesQuotaSummary> quota;
    int pinnedCount = 0;
    qsizetype selectedCount = 0;
    qint64 selectedBytes = 0;
    Sync sync = Sync::idle;
    // The title shown for the sync error's message, when it carries one.
    std::optional<QString> syncErrorTitle;
    // What needs the user's attention beyond a failed cycle (the local folder behind the
    // service, local changes refused), in the user's words.
    std::optional<QString> syncProblem;
    // Items that sync leaves unsynced until something changes, and why, a line a reason.
    int unsyncedCount = 0;
    QStringList unsyncedReasons;
    // A sync pass has ended for the loaded drive: before that, the bar cannot tell
    // whether files are up to date.
    bool syncSettled = false;
    int activeUploads = 0;
};

struct FilesStatusBarModel {
    static constexpr double kFullRatio = 0.98;

    QList<FilesStatusSegment> leading;
    QList<FilesStatusSegment> trailing;

    static FilesStatusBarModel build(const FilesStatusBarInputs& inputs);

    bool operator==(const FilesStatusBarModel&) const = default;
};

} // namespace korvane
