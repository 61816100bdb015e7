#pragma once

#include "features/shell/presentation/sidebar_drive.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace korvane {

class ShellNavRow;
class ShellSectionHeader;

// The 256-pixel navigation column of the wide layouts: brand, main entries, the user's
// drives, the file categories and the footer. It decides nothing: it reports the key of
// the tapped entry, or the id of the tapped drive, and highlights what it is told.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 256;

    // Entries whose screen the application does not have are left out altogether.
    explicit WorkspaceSidebar(QSet<QString> unavailableKeys = {}, QWidget* parent = nullptr);

    void setSelectedKey(const QString& key);
    void setDrives(const QList<SidebarDrive>& drives);
    void setActiveDriveId(const std::optional<QString>& driveId);
    void setShowGroups(bool show);

    // The row of an entry or a drive, or nullptr when it is not listed.
    ShellNavRow* entryRow(const QString& key) const;
    ShellNavRow* driveRow(const QString& driveId) const;

Q_SIGNALS:
    void entrySelected(const QString& key);
    void driveSelected(const QString& driveId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ShellNavRow* addEntry(QVBoxLayout* column, const QString& key);
    void rebuildDrives();
    void refreshSelection();
    void refreshVisibility();

    QSet<QString> m_unavailable;
    QString m_selectedKey = QStringLiteral("home");
    QList<SidebarDrive> m_drives;
    std::optional<QString> m_activeDriveId;
    bool m_showGroups = true;
    QHash<QString, ShellNavRow*> m_entries;
    QList<ShellNavRow*> m_driveRows;
    QList<QWidget*> m_categoryRows;
    ShellSectionHeader* m_workspacesHeader;
    ShellSectionHeader* m_categoriesHeader;
    QVBoxLayout* m_drivesColumn;
};

} // namespace korvane
