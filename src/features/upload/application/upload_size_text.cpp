/*
 * Writes byte counts and the size-limit refusal in French for the user. The message formats both
 * the file's size and the limit with the same function, whose units are powers of 1024.
 */
#include "features/upload/application/upload_size_text.h"

#include <cmath>

namespace korvane {

namespace {

QString inUnit(qint64 bytes, qint64 unit, const char* name)
{
    // 2147483648 bytes give "2 Go", one byte more gives "2.0 Go".
    if (bytes % unit == 0)
        return QString::number(bytes / unit) + QLatin1Char(' ') + QLatin1String(name);
    return QString::number(double(bytes) / double(unit), 'f', 1) + QLatin1Char(' ') + QLatin1String(name);
}

} // namespace

QString frenchUploadSize(qint64 bytes)
{
    constexpr qint64 kGiga = 1'073'741'824;
    constexpr qint64 kMega = 1'048'576;
    if (bytes >= kGiga)
        return inUnit(bytes, kGiga, "Go");
    if (bytes >= kMega)
        return inUnit(bytes, kMega, "Mo");
    // Rounded to the nearest: 1536 bytes give "2 Ko".
    if (bytes >= 1024)
        return QString::number(qint64(std::llround(double(bytes) / 1024.0))) + QStringLiteral(" Ko");
    return QString::number(bytes) + QStringLiteral(" octets");
}

QString fileTooLargeText(const QString& fileName, qint64 size, qint64 limit)
{
    // The three values go in with one arg() call, so a "%2" inside a file name is left as it is.
    return QStringLiteral("Le fichier \"%1\" (%2) dépasse la taille maximale autorisée pour sa catégorie (%3). "
                          "Limite configurée par l'administrateur.")
        .arg(fileName, frenchUploadSize(size), frenchUploadSize(limit));
}

} // namespace korvane
