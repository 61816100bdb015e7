/*
 * Loads the profile and saves edits to it through the repository. load() goes through the loading
 * state and ends in a loaded profile or an error state. save() checks the avatar address, raises
 * the saving flag and, on success, replaces the profile with the one the service returned. A
 * failed save goes back to the caller and leaves the loaded profile in place.
 */
#include "features/security/application/profile_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/security/application/security_log.h"
#include "features/security/domain/avatar_url_rule.h"
#include "features/security/domain/security_repository.h"

namespace korvane {

ProfileCubit::ProfileCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<ProfileState>(ProfileInitial {}, parent)
    , m_repository(repository)
{
}

QCoro::Task<> ProfileCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(ProfileLoading {});
    try {
        UserProfileInfo profile = co_await m_repository.getProfile();
        if (!alive)
            co_return;
        publish(ProfileLoaded { std::move(profile), false });
    } catch (const Failure& failure) {
        if (alive)
            publish(ProfileError { failure });
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "getProfile failed" << error.what();
        if (!alive)
            co_return;
        publish(ProfileError { UnknownFailure(QString::fromUtf8(error.what())) });
    }
}

QCoro::Task<std::optional<Failure>> ProfileCubit::save(
    QString avatarUrl, QString bio, QString locale, QString phone, QString timezone)
{
    // The trimmed copy serves the check only; the text is sent as it was given. A value from the
    // rule is the reason for refusal.
    if (const std::optional<QString> refused = AvatarUrlRule::check(avatarUrl.trimmed()))
        co_return ValidationFailure(*refused);
    const LifetimeGuard::Watch alive = watch();
    setSaving(true);
    try {
        // The texts are moved into the call, so what gets published comes from the answer and not
        // from the input.
        UserProfileInfo saved = co_await m_repository.updateProfile(
            std::move(avatarUrl), std::move(bio), std::move(locale), std::move(phone), std::move(timezone));
        if (alive)
            publish(ProfileLoaded { std::move(saved), false });
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (alive)
            setSaving(false);
        co_return failure;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "updateProfile failed" << error.what();
        if (alive)
            setSaving(false);
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

void ProfileCubit::setSaving(bool saving)
{
    // Without a loaded profile there is nothing to carry the flag, so this does nothing; save()
    // still sends its request in that case.
    if (const ProfileLoaded* loaded = as<ProfileLoaded>())
        publish(ProfileLoaded { loaded->profile, saving });
}

} // namespace korvane

#include "moc_profile_cubit.cpp"
