#pragma once

#include "design_system/support/app_icon.h"
#include "features/sharing/domain/share_permission.h"
#include "shared_models/failure.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace korvane {

class ItemSharesCubit;
class ToastView;

// The icon shown beside a role.
AppIconGlyph shareRoleGlyph(SharePreset preset);
// The menu of the four roles, each 48 px high with its icon and label, the current one
// checked; choosing one (also the current one) calls back with it.
QMenu* buildShareRoleMenu(QWidget* parent, std::optional<SharePreset> current, std::function<void(SharePreset)> chosen);

// The role picker of an existing access: its label and a small arrow, the menu under it.
// Disabled, the menu does not open.
class ShareRoleSelector : public QPushButton {
    Q_OBJECT
public:
    ShareRoleSelector(SharePreset preset, QWidget* parent = nullptr);

    SharePreset preset() const { return m_preset; }

Q_SIGNALS:
    void roleChosen(korvane::SharePreset preset);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    void openMenu();

    SharePreset m_preset;
};

// One row of the access list: a group disc or the person's avatar, the name and its
// subtitle, then the trailing controls given.
class AccessMemberTile : public QWidget {
    Q_OBJECT
public:
    AccessMemberTile(const QString& name, const std::optional<QString>& subtitle, const QList<QWidget*>& trailing,
        bool collective, QWidget* parent = nullptr);
};

// Shows every failed or refused change of the shares holder as one snackbar, the newer
// replacing the older, while it exists.
class ShareMutationFailureListener : public QObject {
    Q_OBJECT
public:
    ShareMutationFailureListener(ItemSharesCubit& shares, QWidget* view);

    static QString textOf(const Failure& failure, QWidget* context);

private:
    void show(const Failure& failure);

    QPointer<QWidget> m_view;
    QPointer<ToastView> m_current;
};

} // namespace korvane
