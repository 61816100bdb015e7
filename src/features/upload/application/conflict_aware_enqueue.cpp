/*
 * Settles name clashes with the caller, then sends a batch of candidates to the queue in one call.
 * A first pass collects the indices whose name is already in the remote folder, a second asks
 * about them one at a time, and a third builds the requests in candidate order. The queue is not
 * touched before the last answer, so an asker that goes away midway leaves no half-sent batch. The
 * result counts the accepted files and lists the paths of the refused ones.
 */
#include "features/upload/application/conflict_aware_enqueue.h"

#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/upload_log.h"

#include <exception>
#include <utility>
#include <vector>

namespace korvane {

EnqueueUploads ConflictAwareEnqueue::into(UploadQueueCubit& queue)
{
    // The returned function holds a bare pointer, so the queue must outlive it and the tasks it
    // starts.
    UploadQueueCubit* target = &queue;
    return [target](std::vector<UploadRequest> files) { return target->enqueueAll(std::move(files)); };
}

QCoro::Task<ConflictAwareEnqueueResult> ConflictAwareEnqueue::run(
    UploadBatch batch, AskDuplicate ask, EnqueueUploads enqueue)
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
        // Three conflicts are asked with 2, then 1, then 0 remaining.
        const int remaining = int(conflicts.size() - at - 1);
        QCoro::Task<std::optional<DuplicateConflictChoice>> asking = ask(name, remaining);
        const std::optional<DuplicateConflictChoice> choice = co_await std::move(asking);
        if (!choice) {
            result.abandoned = true;
            co_return result;
        }
        fates[index] = *choice == DuplicateConflictChoice::keepBoth ? Fate::keptDuplicate : Fate::skipped;
    }

    std::vector<UploadRequest> files;
    for (size_t i = 0; i < fates.size(); ++i) {
        if (fates[i] == Fate::skipped)
            continue;
        const UploadCandidate candidate = batch.candidates.at(qsizetype(i));
        const std::optional<QString> onConflict
            = fates[i] == Fate::keptDuplicate ? std::optional<QString>(renameMode) : std::nullopt;
        files.push_back(UploadRequest { batch.driveId, candidate.localPath, batch.parentId, onConflict, candidate.name });
    }
    if (files.empty())
        co_return result;
    std::vector<std::exception_ptr> errors;
    try {
        // Passed without a move, since the loop below still reads each localPath.
        QCoro::Task<std::vector<std::exception_ptr>> queueing = enqueue(files);
        errors = co_await std::move(queueing);
    } catch (const std::exception&) {
        // A throw from the call as a whole is charged to each file, so queued stays 0.
        errors.assign(files.size(), std::current_exception());
    }
    // One file gone or unreadable must not cost the user the rest of the drop.
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Errors pair with files by position; a null or missing entry means accepted. With three
        // files and one error in the list, the last two count as queued.
        const std::exception_ptr error = i < errors.size() ? errors[i] : nullptr;
        if (!error) {
            ++result.queued;
            continue;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& refused) {
            qCWarning(lcUpload) << "Mise en file refusee pour" << files[i].localPath << ":" << refused.what();
        }
        result.failedPaths.append(files[i].localPath);
    }
    co_return result;
}

} // namespace korvane
