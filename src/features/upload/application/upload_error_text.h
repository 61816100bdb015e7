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

// What a task put back in the queue for want of the network shows until it goes again
// (by itself, once the network is back).
inline const QString waitingForNetworkText = QStringLiteral("En attente du réseau");

bool isSessionExpired(std::exception_ptr error);
// The service was not reached (no connection, a time-out, a connection cut): the same
// request may pass once the network is back.
bool waitsForNetwork(std::exception_ptr error);
// The orphan code the error carries, if any.
std::optional<QString> orphanedTaskReason(std::exception_ptr error);
bool isNameConflict(std::exception_ptr error);

// What the task shows for an orphan code: the code and why the upload cannot go on.
QString orphanedTaskText(const QString& code);
// The reason when the service refused the file as it is (a request it does not accept,
// a file too large, one the data-loss rules block); none for a failure that may pass
// when tried again.
std::optional<QString> refusalOf(std::exception_ptr error);
// The reason a task failed, for its row: a Failure's kind and message, else the error's
// own text.
QString describe(std::exception_ptr error);

} // namespace upload_errors

} // namespace korvane
