#include "features/sharing/domain/share_principal_rules.h"

#include <QRegularExpression>

namespace korvane {

bool isShareEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9_.+\-]+@[A-Za-z0-9_\-]+\.[A-Za-z0-9_.\-]+\z)"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace korvane
