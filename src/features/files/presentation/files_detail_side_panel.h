#pragma once

#include "core/common/lifetime_guard.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QWidget>

namespace korvane {

class DetailPanel;
class FilesBrowserActions;
class FilesBrowserBloc;
class SelectionCubit;

// The summary panel at the right of wide browser pages: it follows the selection.
// Nothing selected: a hint; several items: their count with "Supprimer" (after the
// usual confirmation) and "Annuler"; one item: its kind, size and dates with
// "Renommer" and "Supprimer" (confirmed as well).
class FilesDetailSidePanel : public QWidget {
    Q_OBJECT
public:
    FilesDetailSidePanel(
        SelectionCubit& selection, FilesBrowserBloc& browser, FilesBrowserActions& actions, QWidget* parent = nullptr);

    DetailPanel* panel() const { return m_panel; }

private:
    void render();
    QCoro::Task<> rename(DriveItem item);

    SelectionCubit& m_selection;
    FilesBrowserBloc& m_browser;
    FilesBrowserActions& m_actions;
    DetailPanel* m_panel;
    // The panel's actions and a rename dialog may answer after the panel has gone.
    LifetimeGuard m_guard;
};

} // namespace korvane
