#include "app/launch/launcher.h"

#include "app/config/app_config.h"
#include "app/launch/first_frame.h"
#include "core/common/common_log.h"
#include "core/common/module_beside_app.h"
#include "desktop/single_instance.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/ini_preferences.h"
#include "platform_adapter/system_environment.h"
#include "platform_adapter/xdg_platform_paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextStream>
#include <memory>

namespace korvane {

namespace {

// Platforms that show nothing to anyone: a message box there would wait for ever.
bool canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

int reportMissingModule(FirstFrame* painted, const QString& moduleFile)
{
    const QString headline = QStringLiteral("Korvane ne peut pas démarrer : un de ses fichiers manque.");
    const QString detail = QStringLiteral("Le module « %1 » est absent ou illisible dans le dossier %2. "
                                          "Réinstallez Korvane.")
                               .arg(moduleFile, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    QTextStream(stderr) << headline << ' ' << detail << Qt::endl;
    // No window that looks usable stays on screen.
    if (painted) {
        if (std::unique_ptr<QWidget> window = painted->takeWindow())
            window->hide();
    }
    if (canShowWindows()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Korvane"), headline + QStringLiteral("\n\n") + detail);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return kMissingModuleExitCode;
}

int runLauncher(QApplication& app, ModuleBesideApp& module)
{
    std::unique_ptr<FirstFrame> painted;
    {
        const SystemEnvironment environment;
        const XdgPlatformPaths paths(environment);
        const QString preferencesFile = IniPreferences::defaultFilePath(paths);
        FirstScreenClaim claim;
        std::unique_ptr<Preferences> preferences;
        try {
            if (QFileInfo::exists(preferencesFile))
                preferences = IniPreferences::open(preferencesFile);
            claim = claimFirstScreen(app.arguments().mid(1), AppConfig::compiledValues(), paths.applicationSupportDir(),
                SingleInstance::port(), preferences.get());
        } catch (const std::exception& error) {
            // The full start reads them again and says what is wrong.
            qCWarning(lcApp) << "first screen not painted ahead:" << error.what();
            claim = FirstScreenClaim();
        }
        if (claim.screen != FirstScreen::None) {
            const InMemoryPreferences none;
            const Preferences& stored = preferences ? static_cast<const Preferences&>(*preferences) : none;
            painted = std::make_unique<FirstFrame>(std::move(claim), stored);
        }
    }
    if (painted)
        painted->waitUntilPainted();

    // Right after the frame, before the loop delivers anything more: what the user does
    // meanwhile reaches the painted page, which keeps it for the session holder.
    const auto entry = reinterpret_cast<AppModuleEntry>(module.entry());
    if (!entry)
        return reportMissingModule(painted.get(), kAppModuleFile);
    return entry(painted.get());
}

} // namespace korvane
