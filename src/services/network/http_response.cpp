/*
 * Looks up a response header by passing the stored map to SafeHeaders.
 */
#include "services/network/http_response.h"

#include "services/network/safe_headers.h"

namespace korvane {

std::optional<QString> HttpResponse::header(QStringView name) const
{
    return SafeHeaders::firstValue(headers, name);
}

} // namespace korvane
