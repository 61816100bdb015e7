#include "app/errors/global_error_hooks.h"

#include <QString>
#include <QtGlobal>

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

} // namespace korvane
