#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace korvane {

class AppIconButton;
enum class AppIconGlyph;

// A full-window page of its own for viewing one file: it lies over the window's content,
// follows its size, and goes with its back button or Escape, giving the focus back to
// where it was. The app bar holds the back arrow, the file's name cut with an ellipsis
// and the page's actions.
class ViewerPage : public QWidget {
    Q_OBJECT
public:
    explicit ViewerPage(const QString& title, QWidget* parent = nullptr);

    // Covers the context's window and takes the focus.
    void open(QWidget* context);
    // Goes back (once): the page hides and deletes itself.
    void goBack();

    QWidget* body() const { return m_body; }
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }

Q_SIGNALS:
    void closed();

protected:
    AppIconButton* addAction(AppIconGlyph glyph, const QString& tooltip, const QString& objectName);
    void addTrailingWidget(QWidget* widget);
    // A black page with a near-black bar and white icons, for photographs.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyleBar();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previousFocus;
    QWidget* m_bar;
    QHBoxLayout* m_barLayout;
    QHBoxLayout* m_actions;
    AppIconButton* m_back;
    QLabel* m_title;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_dark = false;
    bool m_closing = false;
};

} // namespace korvane
