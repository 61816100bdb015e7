#pragma once

#include <QWidget>

namespace korvane {

// One line of plain text cut with an ellipsis when it does not fit. It takes its font
// and colour like a label (TextStyle::applyTo).
class ElidingLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
};

} // namespace korvane
