#pragma once

#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/sidebar_drive.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QAction;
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

    // One entry per action, in the sections ShellSection::SidebarMain,
    // SidebarCategories and SidebarFooter, in the given order.
    explicit WorkspaceSidebar(QList<QAction*> actions, QWidget* parent = nullptr);

    void setSelectedKey(const QString& key);
    void setDrives(const QList<SidebarDrive>& drives);
    void setActiveDriveId(const std::optional<QString>& driveId);

    // The row of an entry or a drive, or nullptr when it is not listed.
    ShellNavRow* entryRow(const QString& key) const;
    ShellNavRow* driveRow(const QString& driveId) const;

Q_SIGNALS:
    void driveSelected(const QString& driveId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addEntries(QVBoxLayout* column, const QList<QAction*>& actions, ShellSection section);
    void rebuildDrives();
    void refreshSelection();
    void refreshVisibility();

    QString m_selectedKey = QStringLiteral("home");
    QList<SidebarDrive> m_drives;
    std::optional<QString> m_activeDriveId;
    QHash<QString, ShellNavRow*> m_entries;
    QHash<QAction*, ShellNavRow*> m_actionRows;
    QList<ShellNavRow*> m_driveRows;
    ShellSectionHeader* m_workspacesHeader;
    ShellSectionHeader* m_categoriesHeader;
    QVBoxLayout* m_drivesColumn;
};

} // namespace korvane
