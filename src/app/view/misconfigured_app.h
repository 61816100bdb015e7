#pragma once

#include "app/config/app_config.h"

#include <QStringList>
#include <QWidget>

namespace korvane {

// The whole application when the build's configuration is unfit to ship: one page
// listing the problems and how to rebuild, with its own light theme and no services.
class MisconfiguredApp : public QWidget {
    Q_OBJECT

public:
    // problems: at least one text, shown in order; values: the configuration the build
    // was checked with, shown in the rebuild instructions.
    explicit MisconfiguredApp(
        QStringList problems, AppConfigValues values = AppConfig::compiledValues(), QWidget* parent = nullptr);

    const QStringList& problems() const { return m_problems; }

    // The copyable block: the release build command, then the compiled values.
    static QString rebuildInstructions(const AppConfigValues& compiled);

private:
    QWidget* buildPage();

    QStringList m_problems;
    AppConfigValues m_values;
};

} // namespace korvane
