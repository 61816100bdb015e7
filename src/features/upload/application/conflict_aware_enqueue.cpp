#include "features/upload/application/conflict_aware_enqueue.h"

#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/upload_log.h"

#include <exception>
#include <utility>
#include <vector>

namespace korvane {

ConflictAwareEnqueue::Enqueue ConflictAwareEnqueue::into(UploadQueueCubit& queue)
{
    UploadQueueCubit* target = &queue;
    return [target](QString driveId, QString localPath, QString parentId, std::optional<QString> onConflict,
               std::optional<QString> overrideName) {
        return target->enqueue(std::move(driveId), std::move(localPath), std::move(parentId), std::move(onConflict),
            std::move(overrideName));
    };
}

QCoro::Task<ConflictAwareEnqueueResult> ConflictAwareEnqueue::run(UploadBatch batch, AskDuplicate ask, Enqueue enqueue)
{
    enum class Fate { plain, keptDuplicate, skipped };
    std::vector<Fate> fates(size_t(batch.candidates.size()), Fate::plain);
    std::vector<size_t> conflicts;
    for (size_t i = 0; i < fates.size(); ++i) {
        if (batch.existingNames.contains(batch.candidates.at(qsizetype(i)).name))
            conflicts.push_back(i);
    }

    ConflictAwareEnqueueResult result;
    for (size_t at = 0; at < conflicts.size(); ++at) {
        const size_t index = conflicts[at];
        const QString name = batch.candidates.at(qsizetype(index)).name;
        const int remaining = int(conflicts.size() - at - 1);
        QCoro::Task<std::optional<DuplicateConflictChoice>> asking = ask(name, remaining);
        const std::optional<DuplicateConflictChoice> choice = co_await std::move(asking);
        if (!choice) {
            result.abandoned = true;
            co_return result;
        }
        fates[index] = *choice == DuplicateConflictChoice::keepBoth ? Fate::keptDuplicate : Fate::skipped;
    }

    for (size_t i = 0; i < fates.size(); ++i) {
        if (fates[i] == Fate::skipped)
            continue;
        const UploadCandidate candidate = batch.candidates.at(qsizetype(i));
        const std::optional<QString> onConflict
            = fates[i] == Fate::keptDuplicate ? std::optional<QString>(renameMode) : std::nullopt;
        // One file gone or unreadable must not cost the user the rest of the drop.
        try {
            QCoro::Task<> queueing
                = enqueue(batch.driveId, candidate.localPath, batch.parentId, onConflict, candidate.name);
            co_await std::move(queueing);
            ++result.queued;
        } catch (const std::exception& error) {
            qCWarning(lcUpload) << "Mise en file refusee pour" << candidate.localPath << ":" << error.what();
            result.failedPaths.append(candidate.localPath);
        }
    }
    co_return result;
}

} // namespace korvane
