#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace korvane {

// The field that replaces an item's name while it is renamed in place. It opens with
// the name before its extension selected. Enter submits the new name (trimmed); an empty
// or unchanged name cancels, as Escape or a loss of focus does. A name that would act as
// a path (one the validator refuses) sends nothing and keeps the field open with the
// reason below it. It reports at most once: submitted or cancelled. Characters of the
// name that would hide or reorder it show as marks (editableName()); the real name is
// what "unchanged" means.
class InlineRenameField : public QWidget {
    Q_OBJECT
public:
    explicit InlineRenameField(QString currentName, QWidget* parent = nullptr);
    ~InlineRenameField() override;

    // The part of the name first selected: up to the last dot when it stands at
    // position 1 or later, else the whole name.
    static int initialSelectionLength(const QString& name);

    QLineEdit* editor() const { return m_edit; }
    // The reason the last submission was refused; empty when none was.
    QString message() const;
    QLabel* messageLabel() const;
    // The width that shows the whole current name in the edit, without scrolling it.
    int preferredWidth() const;
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void submitted(const QString& newName);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeMessage();
    void submit();
    void cancel();

    QString m_currentName;
    QLineEdit* m_edit;
    // Held weakly: it lives on the parent, which may delete it before this field.
    QPointer<QLabel> m_message;
    bool m_finished = false;
};

} // namespace korvane
