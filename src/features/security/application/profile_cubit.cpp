#include "features/security/application/profile_cubit.h"

#include "features/security/application/security_log.h"
#include "features/security/domain/avatar_url_rule.h"
#include "features/security/domain/security_repository.h"

#include <QPointer>

namespace korvane {

ProfileCubit::ProfileCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<ProfileState>(ProfileInitial {}, parent)
    , m_repository(repository)
{
}

QCoro::Task<> ProfileCubit::load()
{
    QPointer<ProfileCubit> self(this);
    publish(ProfileLoading {});
    try {
        UserProfileInfo profile = co_await m_repository.getProfile();
        if (!self)
            co_return;
        publish(ProfileLoaded { std::move(profile), false });
    } catch (const Failure& failure) {
        if (self)
            publish(ProfileError { failure });
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        qCWarning(lcSecurity) << "getProfile failed" << error.what();
        publish(ProfileError { UnknownFailure(QString::fromUtf8(error.what())) });
    }
}

QCoro::Task<std::optional<Failure>> ProfileCubit::save(
    QString avatarUrl, QString bio, QString locale, QString phone, QString timezone)
{
    if (const std::optional<QString> refused = AvatarUrlRule::check(avatarUrl.trimmed()))
        co_return ValidationFailure(*refused);
    QPointer<ProfileCubit> self(this);
    setSaving(true);
    try {
        UserProfileInfo saved = co_await m_repository.updateProfile(
            std::move(avatarUrl), std::move(bio), std::move(locale), std::move(phone), std::move(timezone));
        if (self)
            publish(ProfileLoaded { std::move(saved), false });
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (self)
            setSaving(false);
        co_return failure;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "updateProfile failed" << error.what();
            setSaving(false);
        }
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

void ProfileCubit::setSaving(bool saving)
{
    if (const ProfileLoaded* loaded = as<ProfileLoaded>())
        publish(ProfileLoaded { loaded->profile, saving });
}

} // namespace korvane

#include "moc_profile_cubit.cpp"
