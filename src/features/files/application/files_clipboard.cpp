/*
 * Remembers the last copied items and turns them into a copy request for a given folder, together
 * with the text to show.
 */
#include "features/files/application/files_clipboard.h"

namespace korvane {

QString FilesClipboard::copy(const QList<DriveItem>& items)
{
    if (items.isEmpty())
        return QStringLiteral("Sélectionnez des éléments à copier (Ctrl+C).");
    m_items = items;
    if (items.size() == 1)
        return QStringLiteral("« %1 » copié").arg(items.first().name);
    return QStringLiteral("%1 éléments copiés").arg(items.size());
}

FilesClipboard::Paste FilesClipboard::paste(const QString& targetFolderId) const
{
    // With nothing copied the request stays empty and only the hint comes back.
    if (m_items.isEmpty())
        return { std::nullopt, QStringLiteral("Presse-papiers vide — copiez d'abord des éléments (Ctrl+C).") };
    // One item is named in the text; three give « Copie de 3 éléments… ».
    const QString message = m_items.size() == 1 ? QStringLiteral("Copie de « %1 »…").arg(m_items.first().name)
                                                : QStringLiteral("Copie de %1 éléments…").arg(m_items.size());
    return { CopyManyRequested { m_items, targetFolderId }, message };
}

} // namespace korvane
