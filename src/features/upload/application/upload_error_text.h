#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace korvane {

// How the queue reads the error a transport raised. A Failure is recognised by its kind,
// code and message; the text tests apply to errors of other kinds.
namespace upload_errors {

inline const QString nameConflictCode = QStringLiteral("NAME_CONFLICT");
inline const QString sessionExpiredCode = QStringLiteral("UPLOAD_SESSION_EXPIRED");
// The drive, the target folder or the right to write is gone (in this order).
inline const QString driveNotFoundCode = QStringLiteral("DRIVE_NOT_FOUND");
inline const QString itemNotFoundCode = QStringLiteral("ITEM_NOT_FOUND");
inline const QString insufficientPermissionsCode = QStringLiteral("INSUFFICIENT_PERMISSIONS");

inline const QString nameConflictText = QStringLiteral(
    "NAME_CONFLICT — un item de meme nom existe deja. Relancez en cochant \"Conserver les deux\" pour auto-renommer.");

bool isSessionExpired(std::exception_ptr error);
// The orphan code the error carries, if any.
std::optional<QString> orphanedTaskReason(std::exception_ptr error);
bool isNameConflict(std::exception_ptr error);

// The reason when the service refused the file as it is (a request it does not accept,
// a file too large, one the data-loss rules block); none for a failure that may pass
// when tried again.
std::optional<QString> refusalOf(std::exception_ptr error);
// A Failure's kind and message, else the error's own text: for the log and for the
// mirror's record of a refusal.
QString describe(std::exception_ptr error);
// The error text of a failed task's row: a Failure's text form, the name of its kind
// alone ("NetworkFailure"), else the error's own text.
QString failedTaskText(std::exception_ptr error);

} // namespace upload_errors

} // namespace korvane
