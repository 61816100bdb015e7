/*
 * Builds the what() text on first call, when typeName() can dispatch.
 */
#include "features/auth/data/auth_flow_exception.h"

namespace korvane {

const char* AuthFlowException::what() const noexcept
{
    if (m_what.empty())
        m_what = toString().toStdString();
    return m_what.c_str();
}

} // namespace korvane
