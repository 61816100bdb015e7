#pragma once

#include "features/drives/presentation/workspaces_overview_dependencies.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;

namespace korvane {

class AppAvatar;
class AppIconButton;
class DriveCard;
struct Drive;

// Every drive of the user as a card with a preview of its root folder; a card opens its
// drive in the file browser through the open-drive function.
class WorkspacesOverviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnMinWidth = 900;
    static constexpr int kGridSpacing = 16;
    static constexpr int kContentMargin = 24;
    static inline const QString kTitle = QStringLiteral("Espaces de travail");

    explicit WorkspacesOverviewPage(WorkspacesOverviewDependencies deps, QWidget* parent = nullptr);
    // Closes the list holder before it goes, so a load still on its way publishes nothing.
    ~WorkspacesOverviewPage() override;

    DrivesListCubit& drivesList() const { return *m_list; }
    int columnCount() const { return m_columns; }
    // The cards created so far, in the list's order (cards appear as they come into view).
    QList<DriveCard*> cards() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    void render();
    void setBody(QWidget* body);
    QWidget* buildGrid(const QList<Drive>& drives);
    void arrangeGrid();
    void createVisibleCards();
    void refreshAvatar();

    WorkspacesOverviewDependencies m_deps;
    std::unique_ptr<DrivesListCubit> m_list;
    AppIconButton* m_back = nullptr;
    AppAvatar* m_avatar = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    // One fixed-height slot per drive; a slot receives its card on first view.
    QList<QWidget*> m_slots;
    QList<Drive> m_drives;
    int m_columns = 0;
};

} // namespace korvane
