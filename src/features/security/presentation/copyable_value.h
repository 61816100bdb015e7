#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

class AppIconButton;
class TimerSource;

// A small muted label above a bordered box holding a value as selectable plain text (two
// lines at most) and a copy button. The copy goes through SecretClipboard: these values
// are secrets.
class CopyableValue : public QWidget {
    Q_OBJECT
public:
    // The text as shown: break opportunities after the separators of a link.
    static QString wrappable(const QString& shown);
    CopyableValue(const QString& label, const QString& shown, const QString& copied, const QString& notice,
        TimerSource* clipboardTimers, QWidget* parent = nullptr);

    // The value in the monospaced, semi-bold, letter-spaced style of a key.
    void setKeyStyle();

private:
    void copy();

    QLabel* m_value;
    QString m_copied;
    QString m_notice;
    TimerSource* m_clipboardTimers;
};

} // namespace korvane
