/*
 * Keeps only the refusals of a batch answer, accepting those without an id.
 */
#include "shared_models/batch_operation_result.h"

#include "shared_models/batch_delete_result.h"

namespace korvane {

BatchOperationResult BatchOperationResult::fromJson(const QJsonObject& payload)
{
    return BatchOperationResult { readBatchFailures(payload, BatchDeleteFailure::Id::emptyWhenAbsent) };
}

} // namespace korvane
