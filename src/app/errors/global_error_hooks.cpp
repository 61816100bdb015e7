#include "app/errors/global_error_hooks.h"

#include "core/common/common_log.h"
#include "shared_models/failure.h"

namespace korvane {

namespace {

// Qt keeps a single process-wide handler; this remembers the one we replaced.
QtMessageHandler previousHandler = nullptr;
bool installed = false;

bool isFrameworkError(QtMsgType type)
{
    return type == QtCriticalMsg || type == QtFatalMsg;
}

void handOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt answers its default handler when none was installed, so there is always one.
    if (previousHandler)
        previousHandler(type, context, message);
}

void globalMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isFrameworkError(type)) {
        const QMessageLogContext debugContext(context.file, context.line, context.function, "korvane.errors");
        handOn(QtDebugMsg, debugContext, QString::fromUtf16(frameworkErrorPrefix) + message);
    }
    handOn(type, context, message);
}

} // namespace

void installGlobalErrorHooks()
{
    if (installed)
        return;
    previousHandler = qInstallMessageHandler(globalMessageHandler);
    installed = true;
}

void uninstallGlobalErrorHooks()
{
    if (!installed)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    installed = false;
}

QString describeError(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("erreur inconnue");
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return QString::fromUtf8(failure.what());
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}

void reportUncaughtError(std::exception_ptr error, QStringView context)
{
    qCCritical(lcApp).noquote()
        << QStringLiteral("Erreur non interceptee (%1) : %2").arg(context, describeError(error));
}

} // namespace korvane
