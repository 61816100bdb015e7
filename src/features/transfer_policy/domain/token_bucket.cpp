#include "features/transfer_policy/domain/token_bucket.h"

namespace korvane {

void TokenBucket::consume(qint64 /*bytes*/)
{
}

} // namespace korvane
