#pragma once

#include "platform_adapter/preferences.h"

#include <memory>

class QSettings;

namespace korvane {

class PlatformPaths;

// Preferences in an INI file through QSettings; every change is saved at once.
//   auto prefs = IniPreferences::open(IniPreferences::defaultFilePath(paths));
class IniPreferences final : public Preferences {
public:
    // configDir()/preferences.ini
    static QString defaultFilePath(const PlatformPaths& paths);
    // Creates the folder when missing; throws PreferencesError when the file exists but
    // cannot be read.
    static std::unique_ptr<IniPreferences> open(const QString& filePath);

    ~IniPreferences() override;

    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    QStringList keys() const override;
    QString filePath() const;

protected:
    std::optional<QVariant> read(const QString& key) const override;
    void write(const QString& key, const QVariant& value) override;

private:
    explicit IniPreferences(std::unique_ptr<QSettings> settings);
    void save();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace korvane
