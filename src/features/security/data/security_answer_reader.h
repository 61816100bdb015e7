#pragma once

#include "features/security/domain/active_session.h"
#include "features/security/domain/mfa_enrollment.h"
#include "features/security/domain/recovery_codes_status.h"
#include "features/security/domain/user_profile_info.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

// How the account security answers are read. Missing or mistyped members read as absent,
// except the counts `remaining` and `revoked`: present and not a number, they fail with
// json::JsonFormatError.
namespace korvane::security_answers {

// The body's `data` member when that is an object, else the body when it is an object,
// else an empty object.
QJsonObject unwrappedObject(const QJsonValue& body);

UserProfileInfo profile(const QJsonObject& object);
MfaEnrollment enrollment(const QJsonObject& object);
ActiveSession session(const QJsonObject& object);
// The body when it is an array, else its `data` array; objects only, those with an id.
QList<ActiveSession> sessions(const QJsonValue& body);
RecoveryCodesStatus recoveryStatus(const QJsonObject& object);
// The text elements of `codes`, in order.
QStringList recoveryCodes(const QJsonObject& object);
// `enabled` is the JSON value true.
bool mfaEnabled(const QJsonObject& object);
// `revoked` as an integer, 0 when absent or null.
int revokedCount(const QJsonObject& object);

} // namespace korvane::security_answers
