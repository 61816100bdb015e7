#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

// The full-width band that says key management comes before any encryption of files.
class E2eePreviewNotice : public QWidget {
    Q_OBJECT
public:
    static const QString text;

    explicit E2eePreviewNotice(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace korvane
