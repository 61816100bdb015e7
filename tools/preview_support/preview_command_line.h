#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

class QApplication;

namespace korvane::preview {

// The command line every screen preview shares: --theme light|dark, the scene to show
// (under the tool's own option name) and --width, plus whatever options the tool adds.
class PreviewCommandLine {
public:
    PreviewCommandLine(
        const QString& sceneOptionName, const QString& scenes, const QString& defaultScene, int defaultWidth);

    void addOption(const QCommandLineOption& option);
    // Parses the arguments (exits on --help or an error) and applies the chosen theme.
    void process(QApplication& app);

    QString scene() const;
    int width() const;
    QString value(const QCommandLineOption& option) const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_theme;
    QCommandLineOption m_scene;
    QCommandLineOption m_width;
};

} // namespace korvane::preview
