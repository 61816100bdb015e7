#pragma once

#include <QObject>

class QApplication;

namespace korvane {

// Text from the service or from other users must never be interpreted as markup.
// Installed once on the application, this makes every label whose format was left at
// the default plain text, and shows every tooltip that looks like markup literally.
// A screen that really wants markup sets Qt::RichText on its label explicitly.
class PlainTextPolicy : public QObject {
    Q_OBJECT
public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace korvane
