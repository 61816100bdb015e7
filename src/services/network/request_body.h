#pragma once

#include "services/network/multipart_form.h"

#include <QByteArray>
#include <QJsonValue>

#include <optional>
#include <variant>

namespace korvane {

// What a request sends. Everything but a one-shot stream can be produced again from its
// source, so only such bodies may be replayed.
class RequestBody {
public:
    struct Empty {};
    struct Json {
        QJsonValue value;
    };
    struct Bytes {
        QByteArray data;
        QByteArray contentType;
    };
    struct Stream {
        DeviceFactory open; // set: replayable
        QIODevice* device = nullptr; // set instead: read once, owned by the caller
        std::optional<qint64> size; // sent as Content-Length when known
        QByteArray contentType;
    };

    RequestBody() = default;
    static RequestBody json(QJsonValue value);
    static RequestBody bytes(QByteArray data, QByteArray contentType = QByteArrayLiteral("application/octet-stream"));
    // Streamed from a device opened anew for every send.
    static RequestBody stream(DeviceFactory open, std::optional<qint64> size = std::nullopt,
                              QByteArray contentType = QByteArrayLiteral("application/octet-stream"));
    // Streamed from the file at path, opened for each send.
    static RequestBody file(QString path, QByteArray contentType = QByteArrayLiteral("application/octet-stream"));
    // Streamed once from a device the caller keeps open until the request ends; never replayed.
    static RequestBody oneShotStream(QIODevice* device, std::optional<qint64> size = std::nullopt,
                                     QByteArray contentType = QByteArrayLiteral("application/octet-stream"));
    static RequestBody multipart(MultipartForm form);

    bool isEmpty() const { return std::holds_alternative<Empty>(m_content); }
    bool isReplayable() const;
    const std::variant<Empty, Json, Bytes, Stream, MultipartForm>& content() const { return m_content; }

private:
    std::variant<Empty, Json, Bytes, Stream, MultipartForm> m_content;
};

} // namespace korvane
