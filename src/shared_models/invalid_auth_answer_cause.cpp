/*
 * Marks a failure by the type of its cause, which the check reads back instead of comparing
 * messages.
 */
#include "shared_models/invalid_auth_answer_cause.h"

#include <memory>

namespace korvane {

UnknownFailure invalidAuthAnswerFailure(const QString& detail)
{
    return UnknownFailure(QStringLiteral("Reponse invalide du service d'authentification"),
        FailureDetails { std::make_shared<InvalidAuthAnswerCause>(detail), std::nullopt });
}

bool isInvalidAuthAnswer(const Failure& failure)
{
    // A null cause casts to null and gives false.
    return dynamic_cast<const InvalidAuthAnswerCause*>(failure.cause().get()) != nullptr;
}

} // namespace korvane
