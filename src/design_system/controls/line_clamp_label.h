#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>

class QEvent;
class QResizeEvent;

namespace korvane {

// A text wrapped at the label's width and cut to a number of lines, the last one ending
// in "…" when more was left; plain text, its height following its width. The whole text
// is its accessible name, and its tooltip once it is cut.
class LineClampLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineClampLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The lines shown at this width of text; `cut` tells whether some text was left out.
    QStringList linesAt(int textWidth, bool* cut = nullptr) const;
    int heightOf(const QStringList& lines) const;
    void clamp();

    int m_maxLines;
    QString m_full;
};

} // namespace korvane
