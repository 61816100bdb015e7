/*
 * Turns a request for an editing session into published states: loading first, then either the
 * session or a failure. A Failure thrown by the datasource is reworded for the editor before it is
 * published. A separate check tells from an item's permission state whether editing may be asked
 * for.
 */
#include "features/docs/application/docs_session_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/files/domain/permission_rules.h"

#include <exception>
#include <optional>

namespace korvane {

DocsSessionCubit::DocsSessionCubit(DocsRemoteDatasource& datasource, QObject* parent)
    : StateHolder<DocsSessionState>(DocsSessionInitial {}, parent)
    , m_datasource(datasource)
{
}

QCoro::Task<> DocsSessionCubit::open(QString fileId, DocsAccessLevel level)
{
    publish(DocsSessionLoading {});
    // Taken before the suspension, since the cubit may be destroyed while the datasource answers;
    // publishing after that would touch a dead object.
    const LifetimeGuard::Watch alive = watch();
    std::optional<DocsSession> session;
    std::optional<Failure> failure;
    try {
        DocsSession opened = co_await m_datasource.openSession(fileId, level);
        session = std::move(opened);
    } catch (const Failure& error) {
        failure = refineDocsSessionFailure(error);
    } catch (const std::exception& error) {
        // Other exceptions are only converted, without the rewording above.
        failure = failureFromError(error);
    }
    if (!alive)
        co_return;
    if (session)
        publish(DocsSessionReady { *session });
    else
        publish(DocsSessionError { *failure });
}

Failure refineDocsSessionFailure(const Failure& failure)
{
    // Carried into each reworded failure, so the original cause and correlation id are kept.
    const FailureDetails details { failure.cause(), failure.correlationId() };
    switch (failure.kind()) {
    case FailureKind::Forbidden:
        return ForbiddenFailure(QStringLiteral("Vous n'avez pas le droit d'ouvrir ce document à ce niveau. "
                                               "Demandez au propriétaire un accès en modification."),
            std::nullopt, details);
    case FailureKind::Gone:
        return GoneFailure(
            QStringLiteral("Le contenu de ce document n'est plus disponible sur le serveur."), std::nullopt, details);
    case FailureKind::PolicyBlocked:
        return PolicyBlockedFailure(
            QStringLiteral("Ce document est bloqué par une politique de sécurité (quarantaine antivirus ou DLP)."),
            std::nullopt, details);
    // Here the type changes as well as the text: an Auth failure leaves as an UnknownFailure.
    case FailureKind::Auth:
        return UnknownFailure(
            QStringLiteral("Votre session a expiré. Réessayez pour rouvrir une session d'édition."), details);
    default:
        return failure;
    }
}

bool canOpenDocsInEdit(const ItemPermissionState& permission)
{
    // Null for every state but the loaded one, so an unknown right answers false.
    const auto* loaded = std::get_if<ItemPermissionLoaded>(&permission);
    return loaded && permissionSatisfies(loaded->permission, SharePermission::edit);
}

} // namespace korvane

#include "moc_docs_session_cubit.cpp"
