/*
 * Reads a response body into a page in a fixed order: unwrap the body, require the cursor, then
 * convert the changes and the optional members. A throw at any point discards the whole page, so
 * its cursor can't be taken without its changes.
 */
#include "features/sync/data/delta_page.h"

#include "core/common/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvane {

const QString DeltaPage::kMissingCursorMessage
    = QStringLiteral("Réponse delta sans nextCursor : contrat serveur violé, lot ignoré.");

namespace {

QJsonObject deltaPageObject(const QJsonValue& body)
{
    // A body that is not an object becomes an empty one here and so ends in the missing cursor
    // error.
    const QJsonObject object = body.toObject();
    const QJsonValue data = object.value(u"data");
    // {"data":{"nextCursor":5}} and {"nextCursor":5} read alike; a "data" that is null or an array
    // leaves the outer object in use.
    return data.isObject() ? data.toObject() : object;
}

bool deltaPageMemberGiven(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    return !value.isUndefined() && !value.isNull();
}

json::JsonFormatError deltaPageTypeError(QStringView key)
{
    return json::JsonFormatError(QStringLiteral("Réponse delta : type inattendu pour « %1 ».").arg(key));
}

} // namespace

DeltaPage DeltaPage::fromData(const QJsonValue& body)
{
    const QJsonObject json = deltaPageObject(body);
    DeltaPage page;
    // A cursor given as text is refused like a missing one: the client would otherwise
    // store a cursor the server never meant.
    const std::optional<qint64> cursor = json::truncatedInt64(json.value(u"nextCursor"));
    if (!cursor)
        throw json::JsonFormatError(kMissingCursorMessage);
    page.nextCursor = *cursor;

    if (deltaPageMemberGiven(json, u"changes")) {
        const QJsonValue changes = json.value(u"changes");
        if (!changes.isArray())
            throw deltaPageTypeError(u"changes");
        const QJsonArray entries = changes.toArray();
        page.changes.reserve(std::size_t(entries.size()));
        for (const QJsonValue& entry : entries) {
            // Only non-objects are skipped; an object with a badly typed member makes fromJson
            // throw and fails the page.
            if (entry.isObject())
                page.changes.push_back(DeltaChangeDto::fromJson(entry.toObject()));
        }
    }
    if (deltaPageMemberGiven(json, u"hasMore")) {
        if (!json.value(u"hasMore").isBool())
            throw deltaPageTypeError(u"hasMore");
        page.hasMore = json.value(u"hasMore").toBool();
    }
    // The total is checked for its type but not kept in the page.
    if (deltaPageMemberGiven(json, u"totalAvailable") && !json.value(u"totalAvailable").isDouble())
        throw deltaPageTypeError(u"totalAvailable");
    return page;
}

} // namespace korvane
