/*
 * Wraps one QSettings object and turns its error status into PreferencesError. open() prepares the
 * folder and checks the status before it constructs an instance, so a file that fails to load
 * yields no object. write() and remove() change the settings and then call save(), which throws to
 * their caller when the change cannot be stored.
 */
#include "platform_adapter/ini_preferences.h"

#include "platform_adapter/platform_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korvane {

QString IniPreferences::defaultFilePath(const PlatformPaths& paths)
{
    return paths.configDir() + QStringLiteral("/preferences.ini");
}

std::unique_ptr<IniPreferences> IniPreferences::open(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw PreferencesError("the preferences folder cannot be created");
    auto settings = std::make_unique<QSettings>(info.absoluteFilePath(), QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        throw PreferencesError("the preferences file cannot be read");
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<IniPreferences>(new IniPreferences(std::move(settings)));
}

IniPreferences::IniPreferences(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

IniPreferences::~IniPreferences() = default;

QString IniPreferences::filePath() const
{
    return m_settings->fileName();
}

void IniPreferences::save()
{
    // setValue() and remove() report no failure themselves; sync() writes the file now, and only
    // then does status() tell whether that worked.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw PreferencesError("the preferences file cannot be written");
}

void IniPreferences::remove(const QString& key)
{
    // QSettings removes the keys below this one too: "window" takes "window/width" with it.
    m_settings->remove(key);
    save();
}

bool IniPreferences::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QStringList IniPreferences::keys() const
{
    QStringList all = m_settings->allKeys();
    std::sort(all.begin(), all.end());
    return all;
}

std::optional<QVariant> IniPreferences::read(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void IniPreferences::write(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    save();
}

} // namespace korvane
