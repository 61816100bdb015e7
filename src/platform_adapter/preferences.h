#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace korvane {

// The preferences file could not be read or written.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Plain per-user key-value preferences (never secrets), keys like "korvane.theme.mode".
// Values are kept as text, so a getter answers nothing when the stored text does not
// read as its type: getBool wants "true" or "false", getInt a decimal integer. A list
// of one text reads back as that text with getString, as in the INI file.
//   prefs.setString("korvane.theme.mode", "dark");
//   const bool locked = prefs.getBool("korvane.lock.enabled").value_or(false);
// Writers throw PreferencesError when the store cannot save the change.
class Preferences {
public:
    virtual ~Preferences() = default;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setStringList(const QString& key, const QStringList& values);

    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

protected:
    // The stored value: a QString, a QStringList of two or more texts, or an invalid
    // QVariant for an empty list; nothing when the key is absent.
    virtual std::optional<QVariant> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QVariant& value) = 0;
};

} // namespace korvane
