#pragma once

#include <QCoroTask>
#include <QString>

namespace korvane {

class PlatformVfsBridge;

// Started and stopped with the account's sync folder; both calls complete at once and change
// nothing, because the local mirror fills the folder with ordinary files.
class FilesOnDemandService {
public:
    explicit FilesOnDemandService(PlatformVfsBridge& bridge)
        : m_bridge(bridge)
    {
    }

    // Always false: files on demand are not started for any folder.
    QCoro::Task<bool> startForRoot(QString path);
    QCoro::Task<> stop();

private:
    [[maybe_unused]] PlatformVfsBridge& m_bridge;
};

} // namespace korvane
