#pragma once

#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/sidebar_drive.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QAction;
class QResizeEvent;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class ShellNavRow;
class ShellSectionHeader;

// The 256-pixel navigation column of the wide layouts: brand, main entries, the user's
// drives, the file categories and the footer. It decides nothing: its entries are the
// shell's command actions it is given (ShellCommands), keyed by their command id; it
// reports the id of the tapped drive, and highlights what it is told.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 256;
    // The least of the list kept in view above a pinned footer.
    static constexpr int kListMinimumHeight = 160;

    // One entry per action, in the sections ShellSection::SidebarMain,
    // SidebarCategories and SidebarFooter, in the given order.
    explicit WorkspaceSidebar(QList<QAction*> actions, QWidget* parent = nullptr);

    void setSelectedKey(const QString& key);
    void setDrives(const QList<SidebarDrive>& drives);
    void setActiveDriveId(const std::optional<QString>& driveId);

    // The row of an entry or a drive, or nullptr when it is not listed.
    ShellNavRow* entryRow(const QString& key) const;
    ShellNavRow* driveRow(const QString& driveId) const;
    // Whether the footer sits under the list, always in view, rather than last in it.
    bool footerPinned() const;

Q_SIGNALS:
    void driveSelected(const QString& driveId);
    // An entry or a drive was clicked with the pointer, after it did what it does.
    void chosenWithPointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addEntries(QVBoxLayout* column, const QList<QAction*>& actions, ShellSection section);
    void rebuildDrives();
    void refreshSelection();
    void refreshVisibility();
    void placeFooter();

    QString m_selectedKey = QStringLiteral("home");
    QList<SidebarDrive> m_drives;
    std::optional<QString> m_activeDriveId;
    QHash<QString, ShellNavRow*> m_entries;
    QHash<QAction*, ShellNavRow*> m_actionRows;
    QList<ShellNavRow*> m_driveRows;
    ShellSectionHeader* m_workspacesHeader;
    ShellSectionHeader* m_categoriesHeader;
    QVBoxLayout* m_drivesColumn;
    QVBoxLayout* m_outer;
    QVBoxLayout* m_column;
    QWidget* m_brand;
    QScrollArea* m_scroll;
    QWidget* m_footer;
};

} // namespace korvane
