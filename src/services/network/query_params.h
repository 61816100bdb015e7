#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

namespace korvane {

// The query of a request, as the caller's own texts: keys and values are taken as they
// read and percent-encoded once, whole, when the request is sent. A "%41", "+", "&", "="
// or "#" typed by the user is data, never an escape or a delimiter, so a caller never
// encodes anything itself. Items keep their order; a key may repeat.
//
//   QueryParams query;
//   query.add(QStringLiteral("q"), typedText);   // "50% off & more" goes as q=50%25%20off%20%26%20more
class QueryParams {
public:
    using Item = std::pair<QString, QString>;

    QueryParams() = default;
    QueryParams(std::initializer_list<Item> items);

    QueryParams& add(const QString& key, const QString& value);

    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<Item>& items() const { return m_items; }
    // The first value of `key`, or a null text.
    QString value(const QString& key) const;

    // "key=value&..." with every byte other than letters, digits and "-._~" written "%XX"
    // (UTF-8), in the order the items were added; empty without items.
    QByteArray encoded() const;

    bool operator==(const QueryParams&) const = default;

private:
    QList<Item> m_items;
};

} // namespace korvane
