#pragma once

#include <QWidget>

namespace korvane {

// Stands in for one screen region whose building failed; the rest of the screen keeps
// working. Stateless.
class FriendlyErrorWidget : public QWidget {
    Q_OBJECT

public:
    explicit FriendlyErrorWidget(QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("Une erreur est survenue dans cette zone de l'écran."); }
};

} // namespace korvane
