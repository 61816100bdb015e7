#pragma once

#include "features/security/application/profile_state.h"

#include <QWidget>
#include <array>
#include <optional>

namespace korvane {

class AppButton;
class AppIconButton;
class AppTextField;
class ProfileCubit;
class SecuritySectionCard;

// The profile section of the security page: the five editable fields of the profile,
// filled from the holder, saved trimmed.
class ProfileSection : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSection(ProfileCubit& cubit, QWidget* parent = nullptr);

private:
    enum Field { Locale, Timezone, Phone, AvatarUrl, Bio, FieldCount };

    void render();
    QWidget* buildForm();
    void fill(const UserProfileInfo& profile);
    void refreshForm();
    bool isDirty() const;
    void revert();
    void save();
    void onSaved(const std::optional<Failure>& failure);

    ProfileCubit& m_cubit;
    SecuritySectionCard* m_card;
    AppIconButton* m_refresh;
    ProfileState m_shown;
    // The profile the fields were last filled from.
    std::optional<UserProfileInfo> m_filledFrom;
    std::array<AppTextField*, FieldCount> m_fields {};
    AppButton* m_cancel = nullptr;
    AppButton* m_save = nullptr;
};

} // namespace korvane
