/*
 * Loads the watermark settings, holds edits to them locally and sends them on save. A save shows
 * its values at once with the saving flag raised, then shows either the service's answer or, on a
 * refusal, the values still held. Both edit and save need a loaded state.
 */
#include "features/admin/application/watermark_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/admin/application/admin_log.h"
#include "features/admin/data/watermark_admin_datasource.h"

namespace korvane {

WatermarkCubit::WatermarkCubit(WatermarkAdminDatasource& remote, QObject* parent)
    : StateHolder<WatermarkState>(WatermarkInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> WatermarkCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(WatermarkLoading {});
    WatermarkState next;
    try {
        const WatermarkSettings settings = co_await m_remote.get();
        next = WatermarkLoaded { settings, false };
    } catch (...) {
        next = WatermarkError { adminFailureOf(std::current_exception(), "watermark load failed") };
    }
    // One check is enough: the result was built in a local variable, without touching the holder
    // after the wait.
    if (alive)
        publish(next);
}

void WatermarkCubit::edit(WatermarkSettings settings)
{
    // Only the settings change; a save in progress stays marked as such.
    if (const auto* loaded = as<WatermarkLoaded>())
        publish(WatermarkLoaded { std::move(settings), loaded->saving });
}

QCoro::Task<std::optional<Failure>> WatermarkCubit::save(QString text)
{
    const auto* loaded = as<WatermarkLoaded>();
    if (!loaded)
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    // The text comes from the argument and the other settings from the loaded state. It must be
    // read before publish, which replaces that state.
    const WatermarkSettings sent = loaded->settings.withText(text);
    publish(WatermarkLoaded { sent, true });
    std::optional<Failure> refused;
    try {
        const WatermarkSettings answered = co_await m_remote.update(sent);
        if (alive)
            publish(WatermarkLoaded { answered, false });
    } catch (...) {
        refused = adminFailureOf(std::current_exception(), "watermark save failed");
    }
    if (refused && alive) {
        // The current state is used and not the settings sent, so later edits are kept and only
        // the flag is cleared.
        if (const auto* current = as<WatermarkLoaded>())
            publish(WatermarkLoaded { current->settings, false });
    }
    co_return refused;
}

} // namespace korvane

#include "moc_watermark_cubit.cpp"
