#pragma once

#include "features/sharing/domain/public_link.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

namespace korvane {

class TextLabel;

// One of the three ways in: its icon tile, title and subtitle; the selected one is
// tinted and ticked.
class GeneralAccessCard : public QAbstractButton {
    Q_OBJECT
public:
    GeneralAccessCard(GeneralAccessMode mode, QWidget* parent = nullptr);

    GeneralAccessMode mode() const { return m_mode; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setDimmed(bool dimmed);

    static QString titleOf(GeneralAccessMode mode);
    static QString subtitleOf(GeneralAccessMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GeneralAccessMode m_mode;
    bool m_selected = false;
    bool m_dimmed = false;
};

// Restricted, public link, protected link: a tap reports its mode, the selected card
// included. While busy the group is dimmed and takes no tap.
class GeneralAccessCards : public QWidget {
    Q_OBJECT
public:
    explicit GeneralAccessCards(QWidget* parent = nullptr);

    void setSelected(GeneralAccessMode mode);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void chosen(korvane::GeneralAccessMode mode);

private:
    QList<GeneralAccessCard*> m_cards;
    bool m_busy = false;
};

// The link could not be loaded or changed: the message and "Réessayer".
class LinkAccessError : public QWidget {
    Q_OBJECT
public:
    explicit LinkAccessError(QWidget* parent = nullptr);

    void setMessage(const QString& message);

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_message;
};

} // namespace korvane
