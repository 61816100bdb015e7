#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// What the diagnostic block of a bug report tells: nothing that names the user, a file
// or a folder.
struct BugReportDiagnostics {
    // "1.4.2+57"; none while the version lookup has not answered.
    std::optional<QString> version;
    QString system;
    QString locale;
    QDateTime localTime;
};

struct BugReportFields {
    QString subject;
    QString description;
    QString steps;
    bool attachDiagnostics = true;
};

namespace BugReport {

inline const QString subjectRequired = QStringLiteral("Sujet obligatoire");
inline const QString descriptionRequired = QStringLiteral("Description obligatoire");
inline const QString mailSubjectPrefix = QStringLiteral("[Korvane desktop] ");

// The running system and its locale, as the operating system names them.
BugReportDiagnostics currentDiagnostics(std::optional<QString> version, QDateTime localTime);

// Six lines, each ended by a line break.
QString diagnostics(const BugReportDiagnostics& facts);
// Every field trimmed; the steps and the diagnostics only when there are any.
QString compose(const BugReportFields& fields, const BugReportDiagnostics& facts);
// Empty when the field is valid.
QString subjectError(const QString& subject);
QString descriptionError(const QString& description);
// ISO 8601 without a zone, milliseconds always.
// The locale named in the diagnostics: the system's, or the application's when the
// system has none ("C").
QString localeName(const QString& system, const QString& application);
QString timestamp(const QDateTime& localTime);

} // namespace BugReport

} // namespace korvane
