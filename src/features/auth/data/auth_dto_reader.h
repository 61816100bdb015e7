#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Strict readers for the authentication answers: a listed member of another kind than
// expected makes the answer malformed (json::JsonFormatError), where the shared opt*
// readers would quietly give nothing. Absent and null read as absent.
namespace korvane::auth_dto {

QString requiredText(const QJsonObject& o, const QString& key);
// A required text that must also be a plain token (isPlainToken): a token that would
// add lines to a request is refused here, where it enters the client.
QString requiredToken(const QJsonObject& o, const QString& key);
std::optional<QString> optionalText(const QJsonObject& o, const QString& key);
// A lifetime in whole seconds (tokenLifetimeSeconds): 0 when absent; none when the
// number is unusable (negative, not finite); clamped when it is too large.
std::optional<qint64> lifetimeSeconds(const QJsonObject& o, const QString& key);
void checkOptionalBool(const QJsonObject& o, const QString& key);
// Every element in its text form; empty when absent.
QStringList textList(const QJsonObject& o, const QString& key);
QJsonObject requiredObject(const QJsonObject& o, const QString& key);
// A text member must parse as an ISO-8601 date; other kinds are ignored.
void checkOptionalDate(const QJsonObject& o, const QString& key);

} // namespace korvane::auth_dto
