/*
 * Reads the watermark settings from the service's JSON, writes them back, and offers with-methods
 * that return a changed copy and leave the original untouched.
 */
#include "features/admin/domain/watermark_settings.h"

#include "core/common/json_reader.h"

#include <QJsonValue>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace korvane {

WatermarkSettings WatermarkSettings::fromJson(const QJsonObject& json)
{
    WatermarkSettings settings;
    settings.enabled = json::optBool(json, u"enabled").value_or(false);
    settings.text = json::optString(json, u"text").value_or(settings.text);
    // An opacity out of range moves to the nearer bound: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    // Without a value the struct's 0.3 stays.
    const std::optional<double> opacity = json::optDouble(json, u"opacity");
    if (opacity)
        settings.opacity = std::clamp(*opacity, 0.0, 1.0);
    settings.position = json::optString(json, u"position").value_or(settings.position);
    return settings;
}

QByteArray WatermarkSettings::toJson() const
{
    // ordered_json keeps members in the order they are inserted; the plain json type would sort
    // them by key.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["enabled"] = enabled;
    body["text"] = text.toStdString();
    body["opacity"] = opacity;
    body["position"] = position.toStdString();
    // Indent -1 writes one compact line. The replace handler substitutes U+FFFD for invalid UTF-8,
    // where the default handler would throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

WatermarkSettings WatermarkSettings::withEnabled(bool value) const
{
    WatermarkSettings copy = *this;
    copy.enabled = value;
    return copy;
}

WatermarkSettings WatermarkSettings::withText(QString value) const
{
    WatermarkSettings copy = *this;
    copy.text = std::move(value);
    return copy;
}

WatermarkSettings WatermarkSettings::withOpacity(double value) const
{
    WatermarkSettings copy = *this;
    copy.opacity = value;
    return copy;
}

WatermarkSettings WatermarkSettings::withPosition(QString value) const
{
    WatermarkSettings copy = *this;
    copy.position = std::move(value);
    return copy;
}

} // namespace korvane
