/*
 * Computes the wait before another pull from a counter of consecutive cut rounds.
 */
#include "features/sync/application/cut_download_retry.h"

#include "features/sync/domain/sync_log.h"

#include <algorithm>

namespace korvane {

std::optional<std::chrono::seconds> CutDownloadRetry::afterPull(int cut)
{
    if (cut == 0) {
        m_round = 0;
        return std::nullopt;
    }
    // Waits run 2, 4, 8, 16, 32, 64, then 128 cut to 120; the exponent stops at 6, so the shift
    // cannot overflow.
    const auto delay = std::min<std::chrono::seconds>(firstDelay * (1 << std::min(m_round, 6)), longestDelay);
    ++m_round;
    qCInfo(lcLocalSync) << "telechargements interrompus:" << cut << ", nouvel essai dans" << delay.count() << "s";
    return delay;
}

} // namespace korvane
