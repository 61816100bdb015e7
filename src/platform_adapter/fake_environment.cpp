/*
 * Looks names up in the test's table, logging each one first, so unset names are recorded too.
 */
#include "platform_adapter/fake_environment.h"

namespace korvane {

std::optional<QString> FakeEnvironment::variable(const QString& name) const
{
    m_reads.append(name);
    const auto it = m_variables.constFind(name);
    if (it == m_variables.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace korvane
