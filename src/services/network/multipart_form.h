#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QHttpMultiPart;

namespace korvane {

// Opens a fresh device over the same data each time it is called, so that a body can be
// sent again (a replay after a token refresh or a broken connection).
using DeviceFactory = std::function<std::unique_ptr<QIODevice>()>;

// A multipart/form-data body, described so that it can be built anew for each send.
class MultipartForm {
public:
    void addField(const QString& name, const QString& value);
    void addBytes(const QString& name, const QByteArray& data, const QString& fileName,
                  const QByteArray& contentType = QByteArrayLiteral("application/octet-stream"));
    // The file is opened when the request is sent and streamed from disk.
    void addFile(const QString& name, const QString& path, const QString& fileName = {},
                 const QByteArray& contentType = QByteArrayLiteral("application/octet-stream"));
    void addStream(const QString& name, DeviceFactory open, const QString& fileName,
                   const QByteArray& contentType = QByteArrayLiteral("application/octet-stream"));

    bool isEmpty() const { return m_parts.isEmpty(); }
    int size() const { return m_parts.size(); }

    // A new multipart for one send; nullptr with *error set when a part cannot be opened.
    QHttpMultiPart* build(QString* error) const;

private:
    struct Part {
        QString name;
        QString fileName; // empty for a plain field
        QByteArray contentType;
        QByteArray data;
        QString path;
        DeviceFactory open;
    };
    QList<Part> m_parts;
};

} // namespace korvane
