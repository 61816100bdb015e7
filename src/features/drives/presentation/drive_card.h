#pragma once

#include "design_system/controls/app_card.h"
#include "features/drives/domain/drive.h"

#include <QList>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace korvane {

class DriveCardHeader;
class PreviewChip;
class WorkspacePreviewCubit;
struct DriveItem;

// One drive of the workspaces overview: a header that opens the drive, and a preview
// of its root folder loaded by a preview holder of the card's own.
class DriveCard : public AppCard {
    Q_OBJECT
public:
    static constexpr int kHeight = 248;
    static constexpr int kChipSpacing = 8;

    struct Actions {
        std::function<std::unique_ptr<WorkspacePreviewCubit>()> makePreview;
        std::function<void(const QString& driveId)> openDrive;
        std::function<void(const DriveItem& item)> openFile;
    };

    DriveCard(const Drive& drive, Actions actions, QWidget* parent = nullptr);
    // Closes the preview holder first, so a listing still on its way publishes nothing.
    ~DriveCard() override;

    const Drive& drive() const { return m_drive; }
    // The item chips, in the listing's order (the "+N" chip, "moreChip", is not one).
    const QList<PreviewChip*>& itemChips() const { return m_itemChips; }
    int placeholderCount() const { return m_placeholders; }

private:
    void open();
    void render();
    void showMessage(const QString& text);
    void showPlaceholders();
    void showItems(const QList<DriveItem>& items, qint64 total);
    void clearPreview();

    Drive m_drive;
    Actions m_actions;
    std::unique_ptr<WorkspacePreviewCubit> m_preview;
    DriveCardHeader* m_header;
    QVBoxLayout* m_previewLayout;
    QWidget* m_previewContent = nullptr;
    QLabel* m_message = nullptr;
    QList<PreviewChip*> m_itemChips;
    PreviewChip* m_moreChip = nullptr;
    int m_placeholders = 0;
};

} // namespace korvane
