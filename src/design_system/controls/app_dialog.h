#pragma once

#include "design_system/support/app_icon.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace korvane {

enum class AppDialogVariant { Standard, Destructive };

// A modal dialog drawn inside the window over a dimmed scrim: optional warning icon,
// title, content and a row of actions. A click on the scrim or Escape closes it at once
// with no result, whatever its fields hold. Enter in a single-line field presses the
// default action, unless the field does something of its own with Enter. Toasts stay
// above it. Closed, it hands the focus back to what held it, or to the page's main view.
class AppDialog : public QWidget {
    Q_OBJECT
public:
    // Builds the action widgets; they close the dialog through done() or dismiss().
    using ActionsBuilder = std::function<QList<QWidget*>(AppDialog* dialog)>;

    // Opens the dialog over the context's window and returns at once; the result
    // arrives with finished().
    // A title glyph other than None stands before the title, in the primary colour.
    static AppDialog* open(QWidget* context, const QString& title, QWidget* content, const ActionsBuilder& actions,
        AppDialogVariant variant = AppDialogVariant::Standard, AppIconGlyph titleGlyph = AppIconGlyph::None);
    // Opens the dialog and finishes with its result (none when closed from outside).
    static QCoro::Task<std::optional<QVariant>> show(QWidget* context, QString title, QWidget* content,
        ActionsBuilder actions, AppDialogVariant variant = AppDialogVariant::Standard,
        AppIconGlyph titleGlyph = AppIconGlyph::None);
    // Finishes with the result of a dialog already open (none when closed from outside),
    // also when the dialog is destroyed with its window.
    static QCoro::Task<std::optional<QVariant>> resultOf(AppDialog* dialog);
    // "Annuler" gives false, the confirm button true, a click outside no value.
    static AppDialog* openDestructiveConfirm(
        QWidget* context, const QString& title, const QString& message, const QString& confirmLabel);
    static QCoro::Task<std::optional<bool>> destructiveConfirm(
        QWidget* context, QString title, QString message, QString confirmLabel);

    ~AppDialog() override;

    void done(const QVariant& result);
    void dismiss();
    // The button Enter in a single-line field presses: by default the last primary
    // action; a destructive action is never pressed that way unless set here.
    void setDefaultAction(QAbstractButton* button) { m_defaultAction = button; }
    QAbstractButton* defaultAction() const;
    // Whether a click on the dimmed background closes the dialog (it does by default).
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }

    AppDialogVariant variant() const { return m_variant; }
    QList<QWidget*> actions() const { return m_actions; }

Q_SIGNALS:
    void finished(std::optional<QVariant> result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    AppDialog(QWidget* window, const QString& title, QWidget* content, AppDialogVariant variant);
    // The visible, enabled action the keyboard starts on; the dialog itself without one.
    QWidget* initialFocusTarget();
    void setActions(const QList<QWidget*>& actions);
    void setTitleGlyph(AppIconGlyph glyph);
    void finish(std::optional<QVariant> result);
    void placeCard();
    void restyle();

    AppDialogVariant m_variant;
    QWidget* m_window;
    QWidget* m_card;
    QLabel* m_icon = nullptr;
    QLabel* m_title;
    QHBoxLayout* m_titleRow;
    QLabel* m_titleIcon = nullptr;
    AppIconGlyph m_titleGlyph = AppIconGlyph::None;
    QWidget* m_content;
    QHBoxLayout* m_actionsRow;
    QList<QWidget*> m_actions;
    QPointer<QWidget> m_previousFocus;
    QPointer<QAbstractButton> m_defaultAction;
    bool m_finished = false;
    bool m_scrimDismisses = true;
};

} // namespace korvane
