#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>

class QTextEdit;

namespace korvane {

// A document that loads nothing: a shared Markdown file's images and links to local or
// remote resources stay unresolved.
class InertTextDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;
    int resourceRequests() const { return m_requests; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int m_requests = 0;
};

// Shared text: plain in a monospace font, or Markdown rendered without HTML, remote
// resources or active links. Selectable, never editable.
class TextViewer : public QWidget {
    Q_OBJECT
public:
    TextViewer(const QString& text, bool markdown, QWidget* parent = nullptr);
    QTextEdit* view() const { return m_view; }
    InertTextDocument* document() const { return m_document; }

private:
    QTextEdit* m_view;
    InertTextDocument* m_document;
};

} // namespace korvane
