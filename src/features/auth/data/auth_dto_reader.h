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
std::optional<QString> optionalText(const QJsonObject& o, const QString& key);
// Whole seconds, truncated; 0 when absent.
qint64 secondsOrZero(const QJsonObject& o, const QString& key);
void checkOptionalBool(const QJsonObject& o, const QString& key);
// Every element in its text form; empty when absent.
QStringList textList(const QJsonObject& o, const QString& key);
QJsonObject requiredObject(const QJsonObject& o, const QString& key);
// A text member must parse as an ISO-8601 date; other kinds are ignored.
void checkOptionalDate(const QJsonObject& o, const QString& key);

} // namespace korvane::auth_dto
