/*
 * Turns a stored exception into text and logs it as a critical message.
 */
#include "core/common/uncaught_error.h"

#include "core/common/common_log.h"

namespace korvane {

QString describeError(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("erreur inconnue");
    try {
        // Rethrowing is the way to look inside an exception_ptr; a thrown int, say, ends in the
        // second handler.
        std::rethrow_exception(error);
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
