/*
 * Drives the single-file download of a public link as a chain of published states. Loading a link
 * gives PublicMetadataReady, a password adds a session to it, and download() moves through
 * PublicDownloading to PublicDownloaded. Failures end in PublicError rather than being thrown to
 * the caller. submitPassword() and download() work only from PublicMetadataReady, so a load must
 * come first. After each await, the lifetime watch is checked before anything is published.
 */
#include "features/sharing/application/public_consumer_cubit.h"

#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/domain/public_token.h"

#include <QPointer>

namespace korvane {

PublicConsumerCubit::PublicConsumerCubit(
    PublicConsumerRemoteDatasource& datasource, PublicDownloadSave save, QObject* parent)
    : StateHolder(PublicInitial {}, parent)
    , m_datasource(datasource)
    , m_save(std::move(save))
{
}

QCoro::Task<> PublicConsumerCubit::loadFromTokenOrUrl(QString input)
{
    const std::optional<QString> token = extractPublicToken(input);
    if (!token) {
        publish(PublicError { ValidationFailure(QStringLiteral("Lien ou token invalide. Collez l'URL complete recue.")) });
        co_return;
    }
    publish(PublicLoading {});
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        const PublicLinkMetadata metadata = co_await m_datasource.getMetadata(*token);
        if (!alive)
            co_return;
        // No session yet: when the metadata asks for a password, download() refuses until
        // submitPassword() has filled it.
        publish(PublicMetadataReady { *token, metadata, std::nullopt });
    } catch (...) {
        error = std::current_exception();
    }
    if (error && alive)
        publish(PublicError { publicFailureOf(error) });
}

QCoro::Task<> PublicConsumerCubit::submitPassword(QString password)
{
    const PublicMetadataReady* ready = as<PublicMetadataReady>();
    // A link without a password has nothing to unlock, so the call leaves its state as it is.
    if (!ready || !ready->metadata.passwordRequired)
        co_return;
    // ready points into the held state, which the next publish replaces. The token and metadata
    // are copied out first.
    const QString token = ready->token;
    const PublicLinkMetadata metadata = ready->metadata;
    publish(PublicLoading {});
    const LifetimeGuard::Watch alive = watch();
    std::exception_ptr error;
    try {
        const PublicLinkSession session = co_await m_datasource.authenticate(token, password);
        if (!alive)
            co_return;
        publish(PublicMetadataReady { token, metadata, session });
    } catch (...) {
        error = std::current_exception();
    }
    if (error && alive)
        publish(PublicError { publicFailureOf(error) });
}

void PublicConsumerCubit::reportProgress(qint64 received, qint64 total, qint64 fallbackTotal)
{
    // A transfer that announces no size falls back to the size from the metadata: an announced -1
    // with a known 500 gives 500. When neither is known the total stays 0, which means unknown.
    publish(PublicDownloading { received, total < 1 ? fallbackTotal : total });
}

QCoro::Task<> PublicConsumerCubit::download()
{
    const PublicMetadataReady* ready = as<PublicMetadataReady>();
    // A session is demanded only for a link that has a password; an open link goes on with none.
    if (!ready || (ready->metadata.passwordRequired && !ready->session)) {
        publish(PublicError { ValidationFailure(QStringLiteral("Authentifiez-vous avant de telecharger.")) });
        co_return;
    }
    const QString token = ready->token;
    const PublicLinkMetadata metadata = ready->metadata;
    const std::optional<QString> session
        = ready->session ? std::optional<QString>(ready->session->sessionToken) : std::nullopt;
    const qint64 total = metadata.sizeBytes.value_or(0);
    publish(PublicDownloading { 0, total });
    const LifetimeGuard::Watch alive = watch();
    // Progress can arrive after the cubit was destroyed or closed. The guarded pointer turns null
    // in the first case and isClosed() covers the second.
    QPointer<PublicConsumerCubit> self(this);
    PublicConsumerRemoteDatasource* datasource = &m_datasource;
    const PublicProgress onProgress = [self, total](qint64 received, qint64 announced) {
        if (self && !self->isClosed())
            self->reportProgress(received, announced, total);
    };
    // Captures copies and the datasource pointer instead of this, so the transfer does not depend
    // on the cubit staying alive. The datasource must outlive it.
    const PublicDownloadFill fill = [datasource, token, session, onProgress](QIODevice* sink) {
        return datasource->downloadContentTo(token, session, std::nullopt, sink, onProgress);
    };
    std::exception_ptr error;
    try {
        const QString fileName = publicConsumerSafeFileName(metadata.name);
        // The save function decides where the content goes and calls fill with the device to write
        // to. The path it returns is the one shown, as the stored name may differ from fileName.
        const QString stored = co_await m_save(fileName, fill);
        if (!alive)
            co_return;
        publish(PublicDownloaded { stored });
    } catch (...) {
        error = std::current_exception();
    }
    if (error && alive)
        publish(PublicError { publicFailureOf(error) });
}

void PublicConsumerCubit::reset()
{
    publish(PublicInitial {});
}

} // namespace korvane

#include "moc_public_consumer_cubit.cpp"
