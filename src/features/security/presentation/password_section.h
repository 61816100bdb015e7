#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>

class QLabel;

namespace korvane {

class AppButton;
class AppTextField;
class PasswordChangeCubit;
struct PasswordChangeState;

// The password section of the security page: current password, new password and its
// confirmation, with the holder's messages under the fields they concern. The fields are
// emptied after a success and go with the section.
class PasswordSection : public QWidget {
    Q_OBJECT
public:
    explicit PasswordSection(PasswordChangeCubit& cubit, QWidget* parent = nullptr);

private:
    AppTextField* passwordField(QWidget* parent, const QString& objectName, const QString& label, AppIconGlyph icon);
    void render();
    void submit();
    void onUserEdit();
    // Once a change is refused or done, the keys go back to where it needs them.
    void returnKeys(const PasswordChangeState& state);

    PasswordChangeCubit& m_cubit;
    AppTextField* m_current = nullptr;
    AppTextField* m_new = nullptr;
    AppTextField* m_confirmation = nullptr;
    QWidget* m_generalLine = nullptr;
    QLabel* m_generalText = nullptr;
    AppButton* m_submit = nullptr;
    bool m_wasSuccess = false;
    // Set while the section empties the fields itself, which is no edit of the user.
    bool m_clearing = false;
    bool m_keysFollow = false;
};

} // namespace korvane
