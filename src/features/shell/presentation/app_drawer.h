#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class AuthCubit;
class ShellNavRow;

// The slide-in navigation panel over the left of the frame. Unlike the sidebar it
// navigates by location: branch roots switch branch, anything else opens its page.
// Entries whose screen the application does not have are left out.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 304;

    struct Dependencies {
        AuthCubit* session = nullptr;
        // Switches branch for a branch root, else opens the location's page.
        std::function<void(const QString&)> navigate;
        // Whether the application has a page or branch at a location.
        std::function<bool(const QString&)> hasLocation;
        // Empty: no "Ouvrir le dossier local".
        std::function<void()> openLocalFolder;
    };

    explicit AppDrawer(Dependencies dependencies, QWidget* parent = nullptr);

    bool isOpen() const { return isVisible(); }
    void open();
    void close();
    // The row of an entry by its label, or nullptr when it is not offered.
    ShellNavRow* entry(const QString& label) const;
    // The text of the header's circle: the first character of the shown name, upper-cased.
    QString headerInitial() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addRoute(QVBoxLayout* column, const QString& label, int glyph, const QString& location);
    void refreshHeader();
    void restyle();

    Dependencies m_deps;
    QWidget* m_panel;
    QLabel* m_initial;
    QLabel* m_name;
    QLabel* m_email;
    QList<ShellNavRow*> m_rows;
};

} // namespace korvane
