/*
 * Runs two admin lists, the detection rules and the findings, as states published around a fetch:
 * loading first, then the list or a failure. A change goes to the datasource first, and once it is
 * accepted the whole list is fetched again, so what is shown comes from the service and not from a
 * local edit. The holder can be destroyed while a request is pending, so a watch taken before the
 * wait is tested before the holder is touched again.
 */
#include "features/admin/application/dlp_cubits.h"

#include "features/admin/application/admin_log.h"
#include "features/admin/data/dlp_admin_datasource.h"

#include <exception>

namespace korvane {

DlpRulesCubit::DlpRulesCubit(DlpAdminDatasource& remote, QObject* parent)
    : StateHolder<DlpRulesState>(DlpRulesInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> DlpRulesCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(DlpRulesLoading {});
    std::exception_ptr error;
    try {
        const QList<DlpRule> rules = co_await m_remote.listRules();
        if (alive)
            publish(DlpRulesLoaded { rules });
    } catch (...) {
        error = std::current_exception();
    }
    // A holder that is gone has nobody to show an error to, so a late failure ends here
    // unpublished.
    if (!alive || !error)
        co_return;
    const Failure failure = adminFailureOf(error, "dlp rules load failed");
    publish(DlpRulesError { failure });
}

QCoro::Task<std::optional<Failure>> DlpRulesCubit::disable(QString code)
{
    return mutate(Mutation::disable, std::move(code));
}

QCoro::Task<std::optional<Failure>> DlpRulesCubit::remove(QString code)
{
    return mutate(Mutation::remove, std::move(code));
}

// The failure returned is that of the change alone; load() catches what its own request throws and
// publishes it as an error state.
QCoro::Task<std::optional<Failure>> DlpRulesCubit::mutate(Mutation mutation, QString code)
{
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        // Any value added to Mutation would take the delete branch unless it gets its own case
        // here.
        if (mutation == Mutation::disable)
            co_await m_remote.disableRule(code);
        else
            co_await m_remote.deleteRule(code);
    } catch (...) {
        error = std::current_exception();
    }
    // Needs no check of the watch: nothing of the holder is used, and the caller still gets its
    // answer.
    if (error)
        co_return adminFailureOf(error, "dlp rule mutation failed");
    if (alive)
        co_await load();
    co_return std::nullopt;
}

DlpFindingsCubit::DlpFindingsCubit(DlpAdminDatasource& remote, QObject* parent)
    : StateHolder<DlpFindingsState>(DlpFindingsInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> DlpFindingsCubit::load(std::optional<QString> severity)
{
    const LifetimeGuard::Watch alive = watch();
    // Stored before the request goes out, so a dismissal that ends while this load is pending
    // already reloads with the new filter.
    m_severity = severity;
    publish(DlpFindingsLoading {});
    std::exception_ptr error;
    try {
        // The argument is used rather than m_severity, which another load may change during the
        // wait; the published list thus carries the filter it was asked with.
        const QList<DlpFinding> findings = co_await m_remote.listFindings(severity);
        if (alive)
            publish(DlpFindingsLoaded { findings, severity });
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !error)
        co_return;
    const Failure failure = adminFailureOf(error, "dlp findings load failed");
    publish(DlpFindingsError { failure });
}

QCoro::Task<std::optional<Failure>> DlpFindingsCubit::dismiss(QString id)
{
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        co_await m_remote.dismissFinding(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return adminFailureOf(error, "dlp dismiss failed");
    if (alive) {
        // Read after the dismissal, not before: if the filter was switched from one severity to
        // none meanwhile, the reload lists every severity.
        const std::optional<QString> filter = m_severity;
        co_await load(filter);
    }
    co_return std::nullopt;
}

} // namespace korvane

#include "moc_dlp_cubits.cpp"
