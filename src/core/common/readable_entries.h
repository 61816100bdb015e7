#pragma once

#include "core/common/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <limits>
#include <type_traits>
#include <utility>

// The rule every list answer of the service is read by: one entry that cannot be read
// (an id that is no text, a member of the wrong type, a null) is left out with a warning,
// and costs the user neither the other entries nor the whole page.
namespace korvane::json {

using LogCategory = const QLoggingCategory& (*)();

// What the log says of an entry left out: its id when it carries one as text, and the
// reader's words, which name the member that failed but never its value (an entry may
// carry a name or a link the log must not keep).
QString unreadableEntryNote(const QJsonValue& entry, const QString& reason);

// The entries of a page of a folder's listing: "data" as a list, or the list under its
// "items". JsonFormatError otherwise: an answer without its list is not an empty folder.
QJsonArray folderEntriesOf(const QJsonObject& body);

template <typename T>
struct ReadEntries {
    QList<T> readable;
    // Entries left out as unreadable: a list with any is no complete account of what the
    // service holds.
    qsizetype leftOut = 0;
};

template <typename Read>
using EntryOf = std::decay_t<std::invoke_result_t<Read&, const QJsonObject&>>;

// Each entry of `entries` read by `read` (a JsonFormatError leaves the entry out, as does
// an entry that is no object), up to `limit` readable ones, in order. A list that held
// entries of which none could be read throws JsonFormatError: a page the client cannot
// read at all must not show as an empty one.
template <typename Read>
ReadEntries<EntryOf<Read>> readEntries(const QJsonArray& entries, LogCategory category, const char* what,
    Read&& read, qsizetype limit = std::numeric_limits<qsizetype>::max())
{
    ReadEntries<EntryOf<Read>> result;
    for (const QJsonValue& entry : entries) {
        if (result.readable.size() >= limit)
            break;
        QString reason;
        if (entry.isObject()) {
            try {
                result.readable.append(read(entry.toObject()));
                continue;
            } catch (const JsonFormatError& error) {
                reason = error.message();
            }
        } else {
            reason = QStringLiteral("objet attendu");
        }
        ++result.leftOut;
        qCWarning(category).noquote() << what << "illisible ignore :" << unreadableEntryNote(entry, reason);
    }
    if (result.readable.isEmpty() && result.leftOut > 0)
        throw JsonFormatError(QStringLiteral("aucun element lisible sur %1").arg(result.leftOut));
    return result;
}

// readEntries() for a caller that needs only the entries read.
template <typename Read>
QList<EntryOf<Read>> readableEntries(const QJsonArray& entries, LogCategory category, const char* what, Read&& read,
    qsizetype limit = std::numeric_limits<qsizetype>::max())
{
    return readEntries(entries, category, what, std::forward<Read>(read), limit).readable;
}

} // namespace korvane::json
