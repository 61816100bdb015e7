#include "features/files/domain/human_mime_label.h"

namespace korvane {

QString sidePanelTypeLabel(const std::optional<QString>& mimeType)
{
    if (!mimeType || mimeType->isEmpty())
        return QStringLiteral("Fichier");
    const QString& mime = *mimeType;
    if (mime.startsWith(u"image/"))
        return QStringLiteral("Image");
    if (mime.startsWith(u"video/"))
        return QStringLiteral("Video");
    if (mime.startsWith(u"audio/"))
        return QStringLiteral("Audio");
    if (mime == u"application/pdf")
        return QStringLiteral("PDF");
    return mime;
}

QString humanMimeLabel(const std::optional<QString>& mimeType)
{
    const QString shortLabel = sidePanelTypeLabel(mimeType);
    if (!mimeType || mimeType->isEmpty() || shortLabel != *mimeType)
        return shortLabel;
    const QString& mime = *mimeType;
    if (mime.contains(u"sheet") || mime.contains(u"excel"))
        return QStringLiteral("Tableur");
    if (mime.contains(u"presentation") || mime.contains(u"powerpoint"))
        return QStringLiteral("Presentation");
    if (mime.contains(u"officedocument") || mime.contains(u"msword"))
        return QStringLiteral("Document Office");
    if (mime.startsWith(u"text/"))
        return QStringLiteral("Texte");
    return mime;
}

} // namespace korvane
