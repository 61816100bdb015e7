#pragma once

#include "features/groups/domain/org_group.h"

#include <QCoroTask>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace korvane {

class AppTheme;
struct TextStyle;

// A one-line plain-text label (group names and descriptions come from other users).
QLabel* groupsLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style,
    const char* objectName = nullptr);
TextStyle groupsMutedSmall(const AppTheme& theme);
// Only an HTTPS address is ever handed to an avatar; it draws initials otherwise.
QString groupsAvatarAddress(const std::optional<QString>& url);
// The groups icon on a small rounded square of the secondary container colour.
QWidget* groupsIconTile(QWidget* parent);
QString groupsMemberCountText(qint64 count);
// "Supprimer le groupe ?" with the name and the member count; false when dismissed.
QCoro::Task<bool> confirmGroupDeletion(QWidget* context, OrgGroup group);

// A widget whose secondary click asks for its menu at the pointer, and a long press at
// the window's top-left corner.
class GroupsContextArea : public QWidget {
public:
    explicit GroupsContextArea(std::function<void(const QPoint&)> menu, QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void(const QPoint&)> m_menu;
};

} // namespace korvane
