/*
 * Builds the plain French text of a bug report and checks its two required fields. compose() lays
 * out what the user typed and appends diagnostics() when asked; the facts come in as a value, so
 * the text depends on the arguments alone. Only currentDiagnostics() reads the running system.
 */
#include "features/settings/domain/bug_report.h"

#include <QLocale>
#include <QSysInfo>

namespace korvane {

namespace BugReport {

BugReportDiagnostics currentDiagnostics(std::optional<QString> version, QDateTime localTime)
{
    // The real system, not a fixed name: reports from every platform stay readable.
    return BugReportDiagnostics {
        .version = std::move(version),
        .system = QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion(),
        .locale = localeName(QLocale::system().name(), QLocale().name()),
        .localTime = std::move(localTime),
    };
}

// For example, "C" with "fr_FR" gives "fr_FR", while "en_US" with "fr_FR" gives "en_US".
QString localeName(const QString& system, const QString& application)
{
    // A system without a locale of its own ("C", "POSIX") tells support nothing: the
    // language the application speaks is named instead.
    if (system.isEmpty() || system == u"C" || system == u"POSIX")
        return application;
    return system;
}

QString timestamp(const QDateTime& localTime)
{
    // The quotes keep the T literal, and zzz pads the milliseconds: 9:07:02 and 4 ms ends in
    // "09:07:02.004".
    return localTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString diagnostics(const BugReportDiagnostics& facts)
{
    QString text = QStringLiteral("--- Diagnostic (collecté automatiquement) ---\n");
    text += QStringLiteral("Application : Korvane desktop\n");
    text += QStringLiteral("Version : ") + facts.version.value_or(QStringLiteral("(indisponible)")) + QLatin1Char('\n');
    text += QStringLiteral("Système : ") + facts.system + QLatin1Char('\n');
    text += QStringLiteral("Locale : ") + facts.locale + QLatin1Char('\n');
    text += QStringLiteral("Horodatage : ") + timestamp(facts.localTime) + QLatin1Char('\n');
    return text;
}

// Nothing is validated here: a blank subject still gives its "Sujet : " line, so subjectError()
// and descriptionError() have to be asked first.
QString compose(const BugReportFields& fields, const BugReportDiagnostics& facts)
{
    QString text = QStringLiteral("Sujet : ") + fields.subject.trimmed() + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("Description :\n") + fields.description.trimmed() + QLatin1Char('\n');
    const QString steps = fields.steps.trimmed();
    // Tested after trimming, so steps made of spaces or line breaks do not leave a heading with
    // nothing under it.
    if (!steps.isEmpty())
        text += QStringLiteral("\nÉtapes pour reproduire :\n") + steps + QLatin1Char('\n');
    if (fields.attachDiagnostics)
        text += QLatin1Char('\n') + diagnostics(facts);
    return text;
}

QString subjectError(const QString& subject)
{
    // Trimmed as in compose(), so a subject that would come out blank in the report is refused.
    return subject.trimmed().isEmpty() ? subjectRequired : QString();
}

QString descriptionError(const QString& description)
{
    return description.trimmed().isEmpty() ? descriptionRequired : QString();
}

} // namespace BugReport

} // namespace korvane
