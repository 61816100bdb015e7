/*
 * Converts download states to their stored names and back. Both directions scan the same table of
 * pairs, so a name written by one is read back by the other.
 */
#include "data_engine/download_state.h"

#include <array>
#include <utility>

namespace korvane {

namespace {
constexpr std::array<std::pair<DownloadState, const char16_t*>, 6> kNames { {
    { DownloadState::Queued, u"queued" },
    { DownloadState::Running, u"running" },
    { DownloadState::Paused, u"paused" },
    { DownloadState::Failed, u"failed" },
    { DownloadState::Done, u"done" },
    { DownloadState::Canceled, u"canceled" },
} };
} // namespace

QString downloadStateName(DownloadState state)
{
    for (const auto& [value, name] : kNames)
        if (value == state)
            return QString::fromUtf16(name);
    // Reached only for a value outside the enum.
    return QStringLiteral("queued");
}

QString downloadStateText(DownloadState state)
{
    return QStringLiteral("DownloadState.") + downloadStateName(state);
}

DownloadState downloadStateFromDb(QStringView name)
{
    for (const auto& [value, text] : kNames)
        if (name == QStringView(text))
            return value;
    // Matching is exact and case-sensitive, so "Running" or "DownloadState.running" also ends
    // here.
    return DownloadState::Queued;
}

} // namespace korvane
