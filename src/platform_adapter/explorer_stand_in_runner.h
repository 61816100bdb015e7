#pragma once

#include "platform_adapter/process_runner.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// The process runner's answer to Explorer on this machine: "explorer" (by that file
// name, in any letter case, with or without ".exe" and a folder) reaches the desktop's
// file manager instead; every other program runs through the wrapped runner.
// "/select,<path>" shows the file or folder selected in its parent (the freedesktop
// ShowItems call, else the parent folder opened with gio); a folder path alone is
// opened with gio. Only absolute paths are taken, and a path always travels as one URI
// or one argument, never through a shell.
//   ExplorerStandInRunner runner(std::make_shared<SystemProcessRunner>());
//   co_await runner.run("explorer", {"/select," + path});
class ExplorerStandInRunner final : public ProcessRunner {
public:
    // Asks the session's file manager to show the items (file URIs); false when none
    // answered.
    using ShowItems = std::function<bool(const QStringList& uris)>;

    explicit ExplorerStandInRunner(std::shared_ptr<ProcessRunner> others, ShowItems showItems = freedesktopShowItems);

    static bool isExplorer(const QString& program);
    static bool freedesktopShowItems(const QStringList& uris);

    bool startDetached(const QString& program, const QStringList& arguments) override;

protected:
    QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) override;

private:
    // What Explorer's arguments ask for: shown by the file manager (no call left to
    // make), a gio call to run, or nothing this machine can do.
    struct Plan {
        bool shown = false;
        std::optional<ProcessCall> fallback;
    };
    Plan plan(const QStringList& arguments) const;

    std::shared_ptr<ProcessRunner> m_others;
    ShowItems m_showItems;
};

} // namespace korvane
