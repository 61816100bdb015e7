/*
 * Collects the parts of a form as plain descriptions and turns them into a QHttpMultiPart on
 * demand. The add methods only record: no file or stream is opened until build() runs, which walks
 * the parts in the order they were added. Since build() leaves the descriptions untouched, it can
 * run again for another send, opening each file and calling each stream factory anew.
 */
#include "services/network/multipart_form.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

namespace korvane {

namespace {
// Names go inside a quoted header parameter: no quote, backslash or line break may end it.
QByteArray quotedParameter(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    // Line breaks are dropped and the other two percent-encoded: a"b\c is written as "a%22b%5Cc".
    bytes.replace('\r', "").replace('\n', "").replace('"', "%22").replace('\\', "%5C");
    return '"' + bytes + '"';
}

QByteArray disposition(const QString& name, const QString& fileName, bool isFile)
{
    QByteArray header = "form-data; name=" + quotedParameter(name);
    if (isFile)
        header += "; filename=" + quotedParameter(fileName);
    return header;
}
} // namespace

void MultipartForm::addField(const QString& name, const QString& value)
{
    m_parts.append(Part { name, {}, {}, value.toUtf8(), {}, {} });
}

void MultipartForm::addBytes(const QString& name, const QByteArray& data, const QString& fileName,
                             const QByteArray& contentType)
{
    m_parts.append(Part { name, fileName, contentType, data, {}, {} });
}

void MultipartForm::addFile(const QString& name, const QString& path, const QString& fileName,
                            const QByteArray& contentType)
{
    m_parts.append(Part { name, fileName.isEmpty() ? QFileInfo(path).fileName() : fileName, contentType, {}, path, {} });
}

void MultipartForm::addStream(const QString& name, DeviceFactory open, const QString& fileName,
                              const QByteArray& contentType)
{
    m_parts.append(Part { name, fileName, contentType, {}, {}, std::move(open) });
}

QHttpMultiPart* MultipartForm::build(QString* error) const
{
    auto multiPart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const Part& part : m_parts) {
        QHttpPart httpPart;
        // Any one of the three makes a file part, so a stream added without a file name still gets
        // a filename parameter, an empty one. Bytes added without a name go out as a plain field.
        const bool isFile = !part.fileName.isEmpty() || !part.path.isEmpty() || part.open;
        httpPart.setRawHeader("Content-Disposition", disposition(part.name, part.fileName, isFile));
        if (!part.contentType.isEmpty())
            httpPart.setRawHeader("Content-Type", part.contentType);
        std::unique_ptr<QIODevice> device;
        if (!part.path.isEmpty()) {
            auto file = std::make_unique<QFile>(part.path);
            if (!file->open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("Fichier illisible : ") + QFileInfo(part.path).fileName();
                // Leaving early destroys the multipart, and with it the devices already opened for
                // earlier parts, which are its children.
                return nullptr;
            }
            device = std::move(file);
        } else if (part.open) {
            device = part.open();
            if (!device || !device->isReadable()) {
                *error = QStringLiteral("Flux illisible pour la partie ") + part.name;
                return nullptr;
            }
        }
        if (device) {
            // QHttpPart does not take ownership of its body device. As a child of the multipart,
            // the device stays open while the body is read and is deleted with it.
            device->setParent(multiPart.get());
            httpPart.setBodyDevice(device.release());
        } else {
            httpPart.setBody(part.data);
        }
        multiPart->append(httpPart);
    }
    // The caller owns the result and must keep it alive until the send is over.
    return multiPart.release();
}

} // namespace korvane
