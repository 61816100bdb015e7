#pragma once

#include <QWidget>

namespace korvane {

// The logo and the product name.
class ShareBrandHeader : public QWidget {
    Q_OBJECT
public:
    explicit ShareBrandHeader(QWidget* parent = nullptr);
};

// "Partage via Korvane".
class ShareFooter : public QWidget {
    Q_OBJECT
public:
    explicit ShareFooter(QWidget* parent = nullptr);
};

// A full-width surface card with a soft shadow around one child.
class ShareHeroCard : public QWidget {
    Q_OBJECT
public:
    explicit ShareHeroCard(QWidget* child, QWidget* parent = nullptr);
};

// The centred column (at most 460 px) that frames the gate and the status screens:
// brand header, hero card around the child, footer; it scrolls when the window is short.
class ShareCenteredCard : public QWidget {
    Q_OBJECT
public:
    explicit ShareCenteredCard(QWidget* child, QWidget* parent = nullptr);
};

} // namespace korvane
