#pragma once

#include "features/files/presentation/item_collaboration_tabs.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class DetailsPanel;
class FilesBrowserBloc;
class ThumbnailLoader;

// What the details dialog works with besides the item.
struct DetailsDialogContext {
    FilesBrowserBloc* browser = nullptr;
    ThumbnailLoader* thumbnails = nullptr;
    std::optional<QString> ownerLabel;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeActivityTab;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
    ItemCollaborationTabs collaborationTabs;
};

// The details panel in a modal dialog as wide as its tabs (within the window) and at most
// 560 high; the panel's close control (or the item leaving the folder) closes it. It
// stands framed over the window it was opened from, which is dimmed behind it while it
// shows, so that it never reads as part of the page.
class DetailsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;
    static constexpr int kMaxHeight = 560;

    DetailsDialog(const DetailsDialogContext& context, const std::optional<DriveItem>& item, int initialTabIndex,
        const QList<DriveItem>& selectedItems, QWidget* parent);

    DetailsPanel* panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DetailsPanel* m_panel;
    QPointer<QWidget> m_backdrop;
};

// Opens the dialog over the context's window and returns it at once.
DetailsDialog* openDetailsDialog(QWidget* context, const DetailsDialogContext& details, std::optional<DriveItem> item,
    int initialTabIndex = 0, QList<DriveItem> selectedItems = {});
// The same, completing when the dialog is closed.
QCoro::Task<> showDetailsDialog(QWidget* context, DetailsDialogContext details, std::optional<DriveItem> item,
    int initialTabIndex = 0, QList<DriveItem> selectedItems = {});

} // namespace korvane
