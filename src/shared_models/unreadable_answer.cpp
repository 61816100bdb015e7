/*
 * Logs the reader's detail and returns a failure that carries only the fixed message meant for the
 * user.
 */
#include "shared_models/unreadable_answer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnreadableAnswer, "korvane.network.answers")

namespace korvane {

UnknownFailure unreadableAnswer(const QString& detail)
{
    qCWarning(lcUnreadableAnswer).noquote() << "Reponse du serveur illisible :" << detail;
    return UnknownFailure(kUnreadableAnswerMessage);
}

} // namespace korvane
