#pragma once

#include "features/files/application/files_status_bar_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// What the browser's status bar shows from the subsystems the file browser does not
// know: the state of synchronisation, the number of items kept offline and the
// tenant's quota. The application provides one over the sync status, the pins and the
// quota holder; changed() tells the bar to read it again.
class FilesStatusFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual FilesStatusBarInputs::Sync syncState() const = 0;
    // The message of the last sync error, when the error carries one.
    virtual std::optional<QString> syncErrorMessage() const = 0;
    // What needs the user's attention beyond a failed cycle, in the user's words.
    virtual std::optional<QString> syncProblem() const = 0;
    // Items that sync leaves unsynced until something changes, and why, a line a reason.
    virtual int unsyncedCount() const = 0;
    virtual QStringList unsyncedReasons() const = 0;
    // Whether a sync pass has ended since sync started for the drive: until then nothing
    // is known of what is left to send or bring.
    virtual bool syncSettled() const = 0;
    virtual int pinnedCount() const = 0;
    // None when there is no quota holder or it holds no summary.
    virtual std::optional<FilesQuotaSummary> quota() const = 0;
    // One sync pass, asked for from the sync error segment.
    virtual void syncNow() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvane
