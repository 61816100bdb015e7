/*
 * Summarises the current selection in a DetailPanel and offers actions on it. A selection change
 * runs render(), which builds one of three contents by the number of items and replaces the
 * panel's content with it. The action lambdas send delete requests to the browser bloc, pass
 * sharing to the page's actions, or start the rename() coroutine, which sends its own event once a
 * name is given. Deleting also clears the selection, and that change brings the panel back to its
 * hint.
 */
#include "features/files/presentation/files_detail_side_panel.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "core/utils/french_short_date.h"
#include "design_system/controls/detail_panel.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/domain/human_mime_label.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/text_input_dialog.h"

#include <QVBoxLayout>

namespace korvane {

FilesDetailSidePanel::FilesDetailSidePanel(
    SelectionCubit& selection, FilesBrowserBloc& browser, FilesBrowserActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_browser(browser)
    , m_actions(actions)
    , m_panel(new DetailPanel(this))
{
    setObjectName(QStringLiteral("filesDetailSidePanel"));
    setFixedWidth(DetailPanel::kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_panel);
    connect(&m_selection, &StateHolderBase::stateChanged, this, &FilesDetailSidePanel::render);
    // Covers a selection made before the panel existed, since the signal reports later changes
    // only.
    render();
}

void FilesDetailSidePanel::render()
{
    // A copy, because the action lambdas below keep the items they were built for even if the
    // selection changes before a click.
    const QList<DriveItem> items = m_selection.state().items();
    DetailPanel::Content content;
    // Each lambda captures this watch by value and tests it before using a member, since `this`
    // may be dangling by then.
    const LifetimeGuard::Watch alive = m_guard.watch();
    if (items.isEmpty()) {
        content.emptyMessage = QStringLiteral("Selectionnez un fichier ou un dossier pour voir ses informations");
    } else if (items.size() > 1) {
        const ColorScheme colors = AppTheme::of(this).colors();
        content.title = QStringLiteral("%1 éléments sélectionnés").arg(items.size());
        content.subtitle = QStringLiteral("Sélection multiple");
        content.icon = AppIconGlyph::Checklist;
        content.iconColor = colors.primary;
        content.rows.append({ QStringLiteral("Total"), QString::number(items.size()), AppIconGlyph::Checklist });
        // Sent at once, without asking: the items go to the trash, where they can be
        // restored, and the deletion's snackbar offers to undo it.
        content.actions.append({ AppIconGlyph::Delete, QStringLiteral("Supprimer"),
            [this, alive, items] {
                if (!alive)
                    return;
                // The event carries its own list of items, so clearing the selection next does not
                // empty the request.
                m_browser.add(DeleteManyRequested { items });
                m_selection.clear();
            },
            true });
        content.actions.append({ AppIconGlyph::Close, QStringLiteral("Annuler"), [this, alive] {
                                    if (alive)
                                        m_selection.clear();
                                } });
    } else {
        const DriveItem item = items.first();
        const ColorScheme colors = AppTheme::of(this).colors();
        content.title = displayName(item.name);
        content.subtitle = item.isFolder() ? QStringLiteral("Dossier") : sidePanelTypeLabel(item.mimeType);
        content.icon = item.isFolder() ? AppIconGlyph::Folder : AppIconGlyph::File;
        // A default QColor is invalid, so a file brings no icon colour of its own while a folder
        // gets the primary one.
        content.iconColor = item.isFolder() ? colors.primary : QColor();
        // Folders get no size row.
        if (!item.isFolder())
            content.rows.append({ QStringLiteral("Taille"), formatBytes(item.size), AppIconGlyph::Tune });
        content.rows.append({ QStringLiteral("Modifié"), formatShortDateFr(item.updatedAt), AppIconGlyph::Schedule });
        // The creation date is optional; a dash keeps the row in place when it is absent.
        content.rows.append({ QStringLiteral("Créé"),
            item.createdAt ? formatShortDateFr(*item.createdAt) : QStringLiteral("—"), AppIconGlyph::Event });
        // Sharing is checked when the content is built, so a change in the available actions shows
        // up at the next render.
        if (m_actions.availableItemActions().contains(ItemAction::share)) {
            content.actions.append({ AppIconGlyph::Share, QStringLiteral("Partager"), [this, alive, item] {
                                        if (alive)
                                            m_actions.onItemAction(item, ItemAction::share);
                                    } });
        }
        content.actions.append({ AppIconGlyph::Text, QStringLiteral("Renommer"), [this, alive, item] {
                                    // The click handler cannot wait for the dialog, so the
                                    // coroutine is started and left to finish by itself.
                                    if (alive)
                                        fireAndForget(rename(item), QStringLiteral("renommage"));
                                } });
        content.actions.append({ AppIconGlyph::Delete, QStringLiteral("Supprimer"),
            [this, alive, item] {
                if (!alive)
                    return;
                // Sent on the click itself, with no dialog in between, as for several items.
                m_browser.add(DeleteRequested { item });
                m_selection.clear();
            },
            true });
    }
    m_panel->setContent(std::move(content));
}

// The item is taken by value: it is copied into the coroutine's frame, where a reference could
// dangle once the dialog suspends it.
QCoro::Task<> FilesDetailSidePanel::rename(DriveItem item)
{
    // Taken before the wait, while the panel surely exists. The texts below are also held in the
    // coroutine's frame and outlive the suspension.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString title = QStringLiteral("Renommer");
    const QString label = QStringLiteral("Nouveau nom");
    const QString confirm = QStringLiteral("Renommer");
    const std::optional<QString> name = co_await TextInputDialog::show(this, title, label, confirm, item.name);
    // The watch is tested first because m_browser is a member of the panel. A missing or empty
    // name ends the rename without an event; an unchanged name is not filtered here.
    if (!alive || !name || name->isEmpty())
        co_return;
    m_browser.add(RenameRequested { item, *name });
}

} // namespace korvane

#include "moc_files_detail_side_panel.cpp"
