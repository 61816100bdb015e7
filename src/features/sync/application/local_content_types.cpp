/*
 * Looks up a content type from the file name's last extension in a fixed table. The file is never
 * opened, so its bytes play no part in the answer.
 */
#include "features/sync/application/local_content_types.h"

#include <QFileInfo>
#include <QHash>

namespace korvane {

std::optional<QString> localContentTypeFor(const QString& path)
{
    // Built on the first call and only read afterwards; the keys are lower case and have no dot.
    static const QHash<QString, QString> types {
        { QStringLiteral("txt"), QStringLiteral("text/plain") },
        { QStringLiteral("pdf"), QStringLiteral("application/pdf") },
        { QStringLiteral("json"), QStringLiteral("application/json") },
        { QStringLiteral("png"), QStringLiteral("image/png") },
        { QStringLiteral("jpg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("gif"), QStringLiteral("image/gif") },
        { QStringLiteral("csv"), QStringLiteral("text/csv") },
        { QStringLiteral("md"), QStringLiteral("text/markdown") },
        { QStringLiteral("html"), QStringLiteral("text/html") },
        { QStringLiteral("htm"), QStringLiteral("text/html") },
        { QStringLiteral("docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") },
        { QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") },
        { QStringLiteral("pptx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation") },
    };
    const QString name = QFileInfo(path).fileName();
    // Searching the name alone keeps a dot in a folder's name out of it. For "notes.v2.md" the
    // last dot gives "md".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // -1 means no dot, 0 a leading dot only: ".json" counts as a name without an extension.
    if (dot <= 0)
        return std::nullopt;
    // Lower-casing makes "Photo.JPG" match the "jpg" key.
    const auto it = types.constFind(name.mid(dot + 1).toLower());
    if (it == types.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace korvane
