/*
 * Shows text read-only in a text edit whose document answers every resource request with an empty
 * value, so rendering Markdown opens no file and fetches nothing. The viewer fills the document
 * once, in its constructor, as Markdown or as plain text.
 */
#include "features/sharing/presentation/text_viewer.h"

#include <QBuffer>
#include <QImage>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

namespace korvane {

QVariant InertTextDocument::loadResource(int type, const QUrl&)
{
    ++m_requests;
    // Nothing at all would make the document read a picture's file by its name itself:
    // a blank picture stands in, and a style sheet is empty.
    if (type != QTextDocument::ImageResource)
        return QString();
    // The 1x1 transparent PNG is encoded at the first picture request only; the static keeps it
    // for all later requests and documents.
    static const QByteArray blank = [] {
        QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }();
    return blank;
}

TextViewer::TextViewer(const QString& text, bool markdown, QWidget* parent)
    : QWidget(parent)
    , m_view(new QTextEdit(this))
    , m_document(new InertTextDocument(this))
{
    setObjectName(QStringLiteral("text-viewer"));
    m_view->setObjectName(markdown ? QStringLiteral("markdown-view") : QStringLiteral("plain-text-view"));
    // The document is a child of the viewer, not of the text edit, so the text edit does not own
    // it.
    m_view->setDocument(m_document);
    m_view->setReadOnly(true);
    m_view->setAcceptRichText(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_document->setDocumentMargin(16);
    if (markdown) {
        // MarkdownNoHTML keeps HTML tags in the source from being interpreted as markup.
        m_document->setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                          | QTextDocument::MarkdownNoHTML));
    } else {
        QFont mono(QStringLiteral("monospace"), 13);
        mono.setStyleHint(QFont::Monospace);
        m_document->setDefaultFont(mono);
        m_document->setPlainText(text);
    }
    // Selection only: links get no action.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace korvane

#include "moc_text_viewer.cpp"
