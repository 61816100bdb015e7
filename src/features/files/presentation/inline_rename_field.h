#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace korvane {

// The field that replaces an item's name while it is renamed in place. It opens with
// the name before its extension selected. Enter submits a valid new name (trimmed);
// a name the validator refuses, an empty one or the unchanged name sends nothing and
// keeps the field open with the reason below it. Escape or a loss of focus cancels.
// It reports at most once: submitted or cancelled.
class InlineRenameField : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kUnchangedMessage = "Le nom n'a pas change.";

    explicit InlineRenameField(QString currentName, QWidget* parent = nullptr);

    // The part of the name first selected: up to the last dot when it stands at
    // position 1 or later, else the whole name.
    static int initialSelectionLength(const QString& name);

    QLineEdit* editor() const { return m_edit; }
    QString message() const;
    // The width that shows the whole current name in the edit, without scrolling it.
    int preferredWidth() const;
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void submitted(const QString& newName);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void cancel();

    QString m_currentName;
    QLineEdit* m_edit;
    QLabel* m_message;
    bool m_finished = false;
};

} // namespace korvane
