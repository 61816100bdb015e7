/*
 * Builds each kind of request body by filling the variant that content() exposes. Byte arrays and
 * JSON values are held in the body itself, while streams hold either a factory that opens a device
 * per send or a borrowed device. That choice alone decides isReplayable().
 */
#include "services/network/request_body.h"

#include <QFile>

namespace korvane {

RequestBody RequestBody::json(QJsonValue value)
{
    RequestBody body;
    body.m_content = Json { std::move(value) };
    return body;
}

RequestBody RequestBody::bytes(QByteArray data, QByteArray contentType)
{
    RequestBody body;
    body.m_content = Bytes { std::move(data), std::move(contentType) };
    return body;
}

RequestBody RequestBody::stream(DeviceFactory open, std::optional<qint64> size, QByteArray contentType)
{
    RequestBody body;
    body.m_content = Stream { std::move(open), nullptr, size, std::move(contentType) };
    return body;
}

RequestBody RequestBody::file(QString path, QByteArray contentType)
{
    // Read once, here, while the file is opened again at each send: its length must not change in
    // between. QFile gives 0 for a missing file, so a bad path shows only when the factory returns
    // null.
    const qint64 size = QFile(path).size();
    DeviceFactory open = [path]() -> std::unique_ptr<QIODevice> {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    };
    return stream(std::move(open), size, std::move(contentType));
}

RequestBody RequestBody::oneShotStream(QIODevice* device, std::optional<qint64> size, QByteArray contentType)
{
    RequestBody body;
    body.m_content = Stream { {}, device, size, std::move(contentType) };
    return body;
}

RequestBody RequestBody::multipart(MultipartForm form)
{
    RequestBody body;
    body.m_content = std::move(form);
    return body;
}

bool RequestBody::isReplayable() const
{
    // A one-shot stream has an empty factory, hence false.
    if (const auto* stream = std::get_if<Stream>(&m_content))
        return bool(stream->open);
    return true;
}

} // namespace korvane
