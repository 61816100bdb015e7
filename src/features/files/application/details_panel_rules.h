#pragma once

#include "features/files/application/files_browser_state.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QString>

namespace korvane {

// The rules of the details panel that do not depend on its widgets.
namespace details_panel {

constexpr int kTabCount = 7;
enum Tab { info = 0, shares = 1, versions = 2, activity = 3, preview = 4, comments = 5, tags = 6 };

// The tab an index asks for, clamped to the seven tabs.
int clampTab(int index);

// True when the described item left the open folder's listing between two states: the
// same folder listed before and after, the item in the first and not in the second (a
// deletion or a move elsewhere). Opening another folder, loading or an error keep it.
bool shouldClose(const FilesBrowserState& previous, const FilesBrowserState& next, const QString& itemId);

// "<n> elements selectionnes".
QString selectionCountText(const QList<DriveItem>& items);

struct SelectionTotals {
    // The files' sizes added up, held at the largest 64-bit value rather than wrapping;
    // negative sizes count as 0.
    qint64 fileBytes = 0;
    qsizetype folders = 0;
};
SelectionTotals selectionTotals(const QList<DriveItem>& items);
// " (hors k dossier)" or " (hors k dossiers)"; empty without folders.
QString foldersLeftOutText(qsizetype folders);

} // namespace details_panel

} // namespace korvane
