#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

// A scanned file as the administrator knows it: its name and where it lies, as the
// locally cached tree of its drive tells them.
struct ScannedItemPlace {
    QString itemId;
    QString driveId;
    QString name;
    // The folders from the drive's root down to the file's folder, joined by " / ";
    // empty for a file at the root.
    QString folderPath;
    // The file's folder; none when the file is a drive's root (never for a file).
    std::optional<QString> folderId;
    // That folder as cached, which the file browser opens; none when not cached.
    std::optional<DriveItem> folder;
    ScanStatus scanStatus = ScanStatus::Pending;
    DlpStatus dlpStatus = DlpStatus::Unknown;

    // "Archives / Factures / facture.pdf", or the name alone at the root.
    QString displayPath() const { return folderPath.isEmpty() ? name : folderPath + QStringLiteral(" / ") + name; }

    bool operator==(const ScannedItemPlace&) const = default;
};

// What the administration pages use to name the files the service reports by id.
// Each function may be empty: the pages then show ids as the service sends them.
struct ScannedItems {
    // The file of an id; none when the cached trees do not know it.
    std::function<QCoro::Task<std::optional<ScannedItemPlace>>(QString itemId)> resolve;
    // The infected or blocked files of the active drive.
    std::function<QCoro::Task<QList<ScannedItemPlace>>()> blocked;
    // Shows the file's folder in the file browser of the window of `context`.
    std::function<void(QWidget* context, ScannedItemPlace)> openFolder;
    // Asks the service for the file's verdict again and keeps it in the cached tree,
    // after a release or a re-scan: the file with the verdict the service gives now, none
    // when it could not be asked; never throws.
    std::function<QCoro::Task<std::optional<ScannedItemPlace>>(ScannedItemPlace)> refresh;
};

} // namespace korvane
