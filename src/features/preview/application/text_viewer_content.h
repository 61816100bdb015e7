#pragma once

#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace korvane {

class PreviewRemoteDatasource;

// What the text viewer shows of a file: its text, cut when too long to lay out.
struct TextViewerContent {
    static constexpr qsizetype kMaxCharacters = 200000;
    static inline const QString kTooLargeMessage = QStringLiteral("Fichier trop volumineux pour le visualiseur texte");

    QString text;
    bool truncated = false;

    bool operator==(const TextViewerContent&) const = default;

    // UTF-8 with malformed sequences replaced, cut to its first 200000 UTF-16 units.
    static TextViewerContent decode(const QByteArray& bytes);
    // Fetches and decodes the file; throws a PayloadTooLargeFailure for a file above
    // 2 MiB without asking, and stops reading any answer at 2 MiB; other failures of
    // the request propagate.
    static QCoro::Task<TextViewerContent> load(PreviewRemoteDatasource& datasource, DriveItem item);
};

} // namespace korvane
