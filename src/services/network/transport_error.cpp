/*
 * Decides whether a failure's cause is a transport error by comparing it with a fixed list of type
 * names. The cause's own type name is tried first, then the start of its texts.
 */
#include "services/network/transport_error.h"

#include <array>

namespace korvane {

namespace {

const std::array<const QString*, 6>& transportTypeNames()
{
    static const std::array<const QString*, 6> names { &transport_types::socket, &transport_types::httpProtocol,
        &transport_types::tls, &transport_types::tlsHandshake, &transport_types::certificate,
        &transport_types::clientConnection };
    return names;
}

bool startsWithTypeName(const QString& text)
{
    for (const QString* name : transportTypeNames()) {
        // The colon must follow the name directly: for a name "Abc", "Abc: x" matches but "Abcd:
        // x" does not. The size test keeps at() in range.
        if (text.size() > name->size() && text.startsWith(*name) && text.at(name->size()) == QLatin1Char(':'))
            return true;
    }
    return false;
}

} // namespace

bool isTransportError(const TransportCause& cause)
{
    for (const QString* name : transportTypeNames()) {
        if (cause.typeName == *name)
            return true;
    }
    return startsWithTypeName(cause.toString()) || startsWithTypeName(cause.text);
}

bool isTransportError(const std::optional<TransportCause>& cause)
{
    // No cause counts as no transport error.
    return cause.has_value() && isTransportError(*cause);
}

} // namespace korvane
