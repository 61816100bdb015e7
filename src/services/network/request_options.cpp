/*
 * Looks up and edits a request's header list, matching names in any case; the list keeps insertion
 * order.
 */
#include "services/network/request_options.h"

namespace korvane {

std::optional<QByteArray> RequestOptions::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void RequestOptions::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Removing first leaves one entry: setting "accept" replaces "Accept" and moves it to the end.
    removeHeader(name);
    headers.append({ name, value });
}

void RequestOptions::removeHeader(const QByteArray& name)
{
    headers.removeIf([&name](const QPair<QByteArray, QByteArray>& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace korvane
