/*
 * Keeps query items in a list rather than a map, which preserves order and repeated keys, and
 * encodes them only in encoded().
 */
#include "services/network/query_params.h"

#include <QUrl>

namespace korvane {

QueryParams::QueryParams(std::initializer_list<Item> items)
    : m_items(items)
{
}

QueryParams& QueryParams::add(const QString& key, const QString& value)
{
    m_items.append(Item { key, value });
    return *this;
}

QString QueryParams::value(const QString& key) const
{
    for (const Item& item : m_items) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

QByteArray QueryParams::encoded() const
{
    QByteArray out;
    for (const Item& item : m_items) {
        // Each item writes at least "=", so the output is empty only before the first: two blank
        // items give "=&=".
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(item.first);
        out += '=';
        out += QUrl::toPercentEncoding(item.second);
    }
    return out;
}

} // namespace korvane
