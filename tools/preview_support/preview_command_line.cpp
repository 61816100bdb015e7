/*
 * Declares three shared options, parses them with whatever a tool adds, and turns the result into
 * a theme and plain lookups. Extra options have to be added before process(), because parsing
 * happens there and the getters only read what it stored.
 */
#include "preview_support/preview_command_line.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"

#include <QApplication>

namespace korvane::preview {

PreviewCommandLine::PreviewCommandLine(
    const QString& sceneOptionName, const QString& scenes, const QString& defaultScene, int defaultWidth)
    : m_theme(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("theme"), QStringLiteral("light"))
    , m_scene(sceneOptionName, scenes, sceneOptionName, defaultScene)
    , m_width(
          QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("px"), QString::number(defaultWidth))
{
    m_parser.addOptions({ m_theme, m_scene, m_width });
    m_parser.addHelpOption();
}

void PreviewCommandLine::addOption(const QCommandLineOption& option)
{
    m_parser.addOption(option);
}

void PreviewCommandLine::process(QApplication& app)
{
    m_parser.process(app);
    // Only the exact text "dark" selects the dark theme; another value, a misspelt one included,
    // gives the light one.
    const bool dark = m_parser.value(m_theme) == QLatin1String("dark");
    ThemeApplier::apply(app, dark ? AppTheme::dark() : AppTheme::light());
}

QString PreviewCommandLine::scene() const
{
    return m_parser.value(m_scene);
}

int PreviewCommandLine::width() const
{
    // toInt() yields 0 for text that is not a number.
    return m_parser.value(m_width).toInt();
}

QString PreviewCommandLine::value(const QCommandLineOption& option) const
{
    return m_parser.value(option);
}

} // namespace korvane::preview
