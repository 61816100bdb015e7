#include "platform_adapter/preferences.h"

namespace korvane {

namespace {

QVariant listValue(const QStringList& values)
{
    // The forms an INI file gives back: nothing for no text, a text for one.
    if (values.isEmpty())
        return QVariant();
    if (values.size() == 1)
        return values.first();
    return values;
}

} // namespace

std::optional<QString> Preferences::getString(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const std::optional<QString> text = getString(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const std::optional<QString> text = getString(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value)
        return std::nullopt;
    if (!value->isValid())
        return QStringList();
    if (value->typeId() == QMetaType::QString)
        return QStringList { value->toString() };
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList();
    return std::nullopt;
}

void Preferences::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void Preferences::setBool(const QString& key, bool value)
{
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Preferences::setInt(const QString& key, qint64 value)
{
    write(key, QString::number(value));
}

void Preferences::setStringList(const QString& key, const QStringList& values)
{
    write(key, listValue(values));
}

} // namespace korvane
