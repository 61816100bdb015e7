#pragma once

#include "core/common/json_reader.h"
#include "shared_models/failure.h"

#include <QString>

#include <utility>

namespace korvane {

// What the user reads of an answer of the service that cannot be read: a list that is
// none, a member of the wrong type, an id that is no text. The reader's own words ("\"id\"
// is missing or not a string") go to the log, never to the screen.
inline const QString kUnreadableAnswerMessage = QStringLiteral("Réponse du serveur illisible.");

// The Failure for such an answer; `detail` is logged.
UnknownFailure unreadableAnswer(const QString& detail);

// `read()`, its json::JsonFormatError thrown as unreadableAnswer(): for the reading of an
// answer a data source hands to state holders that show Failures.
//
//   const QList<Share> shares = readingAnswer([&] { return sharesOf(body); });
template <typename Read>
auto readingAnswer(Read&& read) -> decltype(std::forward<Read>(read)())
{
    try {
        return std::forward<Read>(read)();
    } catch (const json::JsonFormatError& error) {
        throw unreadableAnswer(error.message());
    }
}

} // namespace korvane
