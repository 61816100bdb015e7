/*
 * Shows the keys page in a window over E2eeFixture's services and a repository that answers with
 * one fixed user, so that a test can click through the page. Call start() first: it starts the key
 * services and restores the session. open() then builds the window and the page on that session,
 * and two counters record what the page called back for.
 */
#pragma once

#include "auth_session/auth_cubit.h"
#include "e2ee_fixture.h"
#include "features/e2ee/presentation/e2ee_settings_page.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "support/run_task.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace korvane::test {

// A stored session whose user has the given tier, or none.
class TierSessionRepository : public AuthRepository {
public:
    std::optional<QString> tier;

    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        std::optional<AuthUser> restored;
        if (tier)
            restored = user();
        co_return restored;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

private:
    AuthUser user() const
    {
        AuthUser user;
        user.sub = QStringLiteral("u1");
        user.name = QStringLiteral("Jeanne Martin");
        // The fallback matters for login() alone, since restoreSession() returns no user when
        // there is no tier.
        user.tenantTier = tier.value_or(QStringLiteral("LIBRE"));
        return user;
    }
};

// The keys page in a window over the real holders and services of E2eeFixture, with a
// session restored for the chosen tier (none: signed out).
struct E2eePageFixture {
    E2eeFixture keys;
    TierSessionRepository sessionRepository;
    AuthCubit session { sessionRepository };
    // Declared after the services and the session, so it is destroyed before them, together with
    // the page it owns.
    std::unique_ptr<QWidget> window;
    E2eeSettingsPage* page = nullptr;
    int holdersMade = 0;
    int backs = 0;

    bool start(std::optional<QString> tier, KeypairService::KeySource source = {})
    {
        if (!keys.start(std::move(source)))
            return false;
        // Must come before bootstrap(), which asks the repository for the session.
        sessionRepository.tier = std::move(tier);
        runTask(session.bootstrap());
        return true;
    }

    void open(bool canGoBack = false, QSize size = QSize(900, 640))
    {
        window = std::make_unique<QWidget>();
        AppL10n::provide(window.get(), QStringLiteral("fr"));
        window->resize(size);
        E2eeSettingsDependencies deps;
        deps.session = &session;
        // The callbacks hold this fixture's address, so it must stay in place as long as the page
        // lives.
        deps.makeKeysCubit = [this] {
            ++holdersMade;
            return keys.makeCubit();
        };
        if (canGoBack)
            deps.goBack = [this] { ++backs; };
        page = new E2eeSettingsPage(std::move(deps), window.get());
        page->resize(size);
        window->show();
    }
};

} // namespace korvane::test
