#pragma once

#include "core/common/state_holder.h"
#include "features/preview/application/preview_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class PreviewRemoteDatasource;

// The in-app preview of one item: asks the service for the rendered image at the size
// the connection affords, waits while it is generated (1, 2, 4 and 6 s, five requests
// at most), and shows a vector image from its own source. Created by the preview page
// for one item and closed with it.
class PreviewCubit : public StateHolder<PreviewState> {
    Q_OBJECT
public:
    // The current connection types; may throw.
    using ConnectivityQuery = std::function<QCoro::Task<QList<ConnectionType>>()>;
    // Resumes after the delay.
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds delay)>;

    static inline const QString kTransientMessage = QStringLiteral("Apercu temporairement indisponible. Reessayez.");

    // Without a query, the platform's network information is asked; without a wait, a
    // timer waits.
    explicit PreviewCubit(PreviewRemoteDatasource& datasource, ConnectivityQuery connectivity = {}, Wait wait = {},
        QObject* parent = nullptr);

    // The only entry point, called once right after creation.
    QCoro::Task<> load(QString driveId, QString itemId, std::optional<QString> mimeType, qint64 sizeBytes);

    static QCoro::Task<> waitOnTimer(std::chrono::milliseconds delay);

private:
    QCoro::Task<> loadRendered(QString driveId, QString itemId, PreviewKind kind);
    QCoro::Task<> loadSvg(QString driveId, QString itemId, qint64 sizeBytes);
    QCoro::Task<PreviewSize> pickSize();

    PreviewRemoteDatasource& m_datasource;
    ConnectivityQuery m_connectivity;
    Wait m_wait;
};

} // namespace korvane
