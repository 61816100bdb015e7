#include "error_views/show_error_snackbar.h"

#include "error_views/error_snackbar.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "services/network/log_redaction.h"
#include "shared_models/failure.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcErrorViews, "korvane.errors")

// Words that hold a path or an address lose their query and the tokens of links and
// invitations: the log may be sent to support.
QString messageForLog(const QString& message)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = message.split(blanks, Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('?')))
            word = redactPathForLog(word);
    }
    return words.join(QLatin1Char(' '));
}

// What the service said but the user is not shown stays for whoever reads the log.
void logWithheldMessage(const Failure& failure, const ErrorPresentation& shown)
{
    const QString message = failure.message().trimmed();
    if (message.isEmpty() || message == shown.title || shown.detail == message)
        return;
    qCInfo(lcErrorViews).noquote() << "message du service non montre:" << messageForLog(message)
                                   << "reference:" << failure.correlationId().value_or(QStringLiteral("-"));
}

} // namespace

ErrorSnackbar* showErrorSnackbar(QWidget* context, const Failure& failure)
{
    const ErrorPresentation presentation = FailurePresenter(AppL10n::of(context)).present(failure);
    logWithheldMessage(failure, presentation);
    return ErrorSnackbar::show(context, presentation);
}

} // namespace korvane
