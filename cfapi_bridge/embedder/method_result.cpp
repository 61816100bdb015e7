/*
 * Lets at most one answer through to the reply hooks: the flag is set before the hook runs, so an
 * answer made from inside a hook is ignored too.
 */
#include "embedder/method_result.h"

namespace korvane::embedder {

bool MethodResult::claimReply()
{
    if (m_replied)
        return false;
    m_replied = true;
    return true;
}

void MethodResult::success(const EncodableValue& value)
{
    if (claimReply())
        successInternal(value);
}

void MethodResult::error(const std::string& code, const std::string& message, const EncodableValue& details)
{
    if (claimReply())
        errorInternal(code, message, details);
}

void MethodResult::notImplemented()
{
    if (claimReply())
        notImplementedInternal();
}

} // namespace korvane::embedder
