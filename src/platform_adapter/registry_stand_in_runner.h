#pragma once

#include "platform_adapter/process_runner.h"
#include "platform_adapter/registry_stand_in.h"

#include <QTimer>
#include <memory>

namespace korvane {

// The process runner of this machine: "reg.exe" (by that file name, in any letter case
// and with or without a folder) runs in the registry stand-in, every other program
// through the wrapped runner. The stand-in needs no process: it answers at once, and
// writes its file once the commands given in one go have run (at the latest when the
// runner goes).
//   RegistryStandInRunner runner(std::make_shared<SystemProcessRunner>(), paths.configDir() + "/registry.json");
//   co_await runner.run("reg.exe", {"query", "HKCU\\Software\\Korvane", "/v", "SyncFolder"});
class RegistryStandInRunner final : public ProcessRunner {
public:
    RegistryStandInRunner(std::shared_ptr<ProcessRunner> others, QString registryFile);
    ~RegistryStandInRunner() override;

    // The stand-in, with what it held written to its file first.
    const RegistryStandIn& registry() const;
    static bool isRegExe(const QString& program);

    bool startDetached(const QString& program, const QStringList& arguments) override;

protected:
    QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) override;

private:
    ProcessResult runRegistry(const QStringList& arguments);

    std::shared_ptr<ProcessRunner> m_others;
    mutable RegistryStandIn m_registry;
    QTimer m_flush;
};

} // namespace korvane
