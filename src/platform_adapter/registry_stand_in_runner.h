#pragma once

#include "platform_adapter/process_runner.h"
#include "platform_adapter/registry_stand_in.h"

#include <memory>

namespace korvane {

// The process runner of this machine: "reg.exe" (by that file name, in any letter case
// and with or without a folder) runs in the registry stand-in, every other program
// through the wrapped runner. The stand-in needs no process: it answers at once.
//   RegistryStandInRunner runner(std::make_shared<SystemProcessRunner>(), paths.configDir() + "/registry.json");
//   co_await runner.run("reg.exe", {"query", "HKCU\\Software\\Korvane", "/v", "SyncFolder"});
class RegistryStandInRunner final : public ProcessRunner {
public:
    RegistryStandInRunner(std::shared_ptr<ProcessRunner> others, QString registryFile);

    const RegistryStandIn& registry() const { return m_registry; }
    static bool isRegExe(const QString& program);

    bool startDetached(const QString& program, const QStringList& arguments) override;

protected:
    QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) override;

private:
    std::shared_ptr<ProcessRunner> m_others;
    RegistryStandIn m_registry;
};

} // namespace korvane
