#pragma once

#include "core/common/state_holder.h"
#include "features/security/application/profile_state.h"

#include <QCoroTask>
#include <optional>

namespace korvane {

class SecurityRepository;

// The profile section's holder; close() it when the security page goes.
class ProfileCubit : public StateHolder<ProfileState> {
    Q_OBJECT
public:
    explicit ProfileCubit(SecurityRepository& repository, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Sends the texts as given (the section trims them). An avatar address that is not
    // HTTPS is refused with a ValidationFailure before anything is sent. None on success.
    QCoro::Task<std::optional<Failure>> save(
        QString avatarUrl, QString bio, QString locale, QString phone, QString timezone);

private:
    void setSaving(bool saving);

    SecurityRepository& m_repository;
};

} // namespace korvane
