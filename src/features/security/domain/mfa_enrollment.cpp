/*
 * Formats the secret for reading: "ABCDEFGHIJ" becomes "ABCD EFGH IJ".
 */
#include "features/security/domain/mfa_enrollment.h"

namespace korvane {

QString MfaEnrollment::groupedSecret() const
{
    QString grouped;
    grouped.reserve(secret.size() + secret.size() / 4);
    for (qsizetype i = 0; i < secret.size(); ++i) {
        // Testing i > 0 avoids a leading blank.
        if (i > 0 && i % 4 == 0)
            grouped += QLatin1Char(' ');
        grouped += secret.at(i);
    }
    return grouped;
}

} // namespace korvane
