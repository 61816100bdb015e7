#pragma once

#include "features/upload/application/duplicate_conflict_choice.h"
#include "features/upload/application/upload_candidate.h"
#include "features/upload/application/upload_request.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class UploadQueueCubit;

// Files bound for one remote folder, with the names already listed there (compared
// exactly: case and accents count).
struct UploadBatch {
    QString driveId;
    QString parentId;
    QList<UploadCandidate> candidates;
    QSet<QString> existingNames;
};

struct ConflictAwareEnqueueResult {
    int queued = 0;
    // Files the queue refused (gone, unreadable) while the others went on.
    QStringList failedPaths;
    // The one asking went away during the questions: nothing was queued.
    bool abandoned = false;

    bool operator==(const ConflictAwareEnqueueResult&) const = default;
};

// Asks about each candidate whose name exists, one after another, then queues every
// candidate not skipped, in order and in one go: a kept duplicate with the conflict mode
// "rename", the others without one, each under its candidate name.
class ConflictAwareEnqueue {
public:
    // Asks about one name with the number of conflicts after it; nothing means the
    // asker is gone and the whole batch is dropped.
    using AskDuplicate
        = std::function<QCoro::Task<std::optional<DuplicateConflictChoice>>(QString name, int remaining)>;
    static inline const QString renameMode = QStringLiteral("rename");

    static EnqueueUploads into(UploadQueueCubit& queue);

    static QCoro::Task<ConflictAwareEnqueueResult> run(UploadBatch batch, AskDuplicate ask, EnqueueUploads enqueue);
};

} // namespace korvane
