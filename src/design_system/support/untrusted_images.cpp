#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QThreadPool>
#include <QXmlStreamReader>

namespace korvane {

namespace {

// Inline pictures may hold SVG in turn; deeper nesting than this is refused.
constexpr int kMaxNestedPictures = 4;

bool isGzip(const QByteArray& bytes)
{
    return bytes.startsWith("\x1f\x8b");
}

// The format the image decoders pick for the bytes, by content alone.
QByteArray detectedFormat(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return QImageReader::imageFormat(&buffer);
}

bool decodesAsSvg(const QByteArray& bytes)
{
    return detectedFormat(bytes).startsWith("svg");
}

bool isInsideReference(QStringView target)
{
    return target.startsWith(u'#');
}

// url(...) in a style: only references inside the document are drawn.
bool cssReachesOutside(QStringView css)
{
    if (css.contains(u"@import", Qt::CaseInsensitive))
        return true;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = css.indexOf(u"url(", from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        QStringView rest = css.mid(at + 4).trimmed();
        if (rest.startsWith(u'"') || rest.startsWith(u'\''))
            rest = rest.mid(1).trimmed();
        if (!isInsideReference(rest))
            return true;
        from = at + 4;
    }
}

bool isSelfContainedSvgAt(const QByteArray& bytes, int depth);

// A data: address is drawn from its own bytes; a picture inside it that is SVG again is
// checked the same way. The SVG renderer reads the text after the last "base64," only.
bool inlinePictureIsSelfContained(QStringView target, int depth)
{
    const qsizetype marker = target.lastIndexOf(u"base64,");
    if (marker < 0)
        return true;
    const QByteArray payload = QByteArray::fromBase64(target.mid(marker + 7).toLatin1());
    if (isGzip(payload) || decodesAsSvg(payload))
        return depth < kMaxNestedPictures && isSelfContainedSvgAt(payload, depth + 1);
    return true;
}

bool referenceIsSelfContained(QStringView value, int depth)
{
    const QStringView target = value.trimmed();
    if (isInsideReference(target))
        return true;
    // Written exactly so: the renderer takes any other spelling for a file name.
    if (target.startsWith(u"data:"))
        return inlinePictureIsSelfContained(target, depth);
    return false;
}

bool isReferenceAttribute(QStringView name)
{
    return name.compare(u"href", Qt::CaseInsensitive) == 0 || name.endsWith(u":href", Qt::CaseInsensitive);
}

bool isSelfContainedSvgAt(const QByteArray& bytes, int depth)
{
    if (isGzip(bytes))
        return false;
    QXmlStreamReader reader(bytes);
    // The renderer reads names as written, prefix included.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::ProcessingInstruction:
            // <?xml-stylesheet href=...?> loads the named file.
            return false;
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QStringView name = attribute.qualifiedName();
                if (isReferenceAttribute(name) && !referenceIsSelfContained(attribute.value(), depth))
                    return false;
                if (name == u"style" && cssReachesOutside(attribute.value()))
                    return false;
            }
            if (reader.qualifiedName() == u"style" || reader.qualifiedName().endsWith(u":style")) {
                const QString css = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (cssReachesOutside(css))
                    return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace

bool isSelfContainedSvg(const QByteArray& bytes)
{
    return isSelfContainedSvgAt(bytes, 0);
}

bool mayDecodeUntrustedImage(const QByteArray& bytes)
{
    if (!decodesAsSvg(bytes))
        return true;
    return isSelfContainedSvg(bytes);
}

QSize boundedPictureSource(QImageReader& reader, PictureUse use)
{
    reader.setAllocationLimit(int(kMaxDecodedImageBytes / (1024 * 1024)));
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    if (qint64(full.width()) * full.height() * 4 > kMaxDecodedImageBytes)
        return {};
    const qint64 aspect = use == PictureUse::Whole ? kMaxWholePictureAspect : kMaxPictureAspect;
    if (full.width() > qint64(full.height()) * aspect || full.height() > qint64(full.width()) * aspect)
        return {};
    return full;
}

QThreadPool& pictureDecodingPool()
{
    static QPointer<QThreadPool> shared;
    if (!shared) {
        shared = new QThreadPool(QCoreApplication::instance());
        shared->setMaxThreadCount(2);
    }
    return *shared;
}

} // namespace korvane
