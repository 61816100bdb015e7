/*
 * Queues results per function name and hands them out first in, first out, with one mutex guarding
 * both sides.
 */
#include "simulation/scripted_results.h"

namespace korvane::cloud_files {

void ScriptedResults::scriptResult(const std::string& function, std::int32_t value, int times)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < times; ++i)
        m_scripted[function].push_back(value);
}

std::optional<std::int32_t> ScriptedResults::takeScripted(const std::string& function)
{
    std::lock_guard lock(m_mutex);
    auto found = m_scripted.find(function);
    // A drained queue stays in the map under its name, so emptiness is checked too.
    if (found == m_scripted.end() || found->second.empty())
        return std::nullopt;
    const std::int32_t value = found->second.front();
    found->second.pop_front();
    return value;
}

} // namespace korvane::cloud_files
