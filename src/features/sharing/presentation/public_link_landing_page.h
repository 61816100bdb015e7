#pragma once

#include "features/sharing/presentation/public_pages_context.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace korvane {

class AppButton;
class PublicConsumerCubit;
class PushedPage;
class ShareSurface;

// The page of "/p": a pasted link or token is read, its password asked when it has one,
// and its file downloaded with progress into Documents/korvane/public. A folder, and a
// link the service reports expired, revoked or otherwise closed, is handed over to the
// share page of its token, pushed over this one: the folder is browsed there and the
// status screen shown there at once; going back from it finds the form with the link
// still in its field, ready for another one. The page comes back to its form only through
// "Réessayer" and "Ouvrir un autre lien": every way back leaves it. Shown by the router (a
// link to "/p"), its back arrow, Escape and Alt+Left lead out of it: to the files, or to
// the sign-in screen without a session.
class PublicLinkLandingPage : public QWidget {
    Q_OBJECT
public:
    explicit PublicLinkLandingPage(const PublicPagesContext& context, QWidget* parent = nullptr);
    ~PublicLinkLandingPage() override;

    // Pushes the page over the window of `from`, with its back button; what it pushes in
    // turn goes back to it. Null when `from` has no window.
    static PushedPage* pushOver(QWidget* from, const PublicPagesContext& context);

    PublicConsumerCubit& cubit() const { return *m_cubit; }
    // The column's widest for a window width.
    static int columnWidthFor(int windowWidth) { return windowWidth >= 600 ? 520 : 460; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onStateChanged();
    void render();
    QWidget* inputForm();
    QWidget* metadataView();
    QWidget* passwordSection();
    QWidget* progressView();
    QWidget* doneView();
    QWidget* errorView();
    void open();
    void submitPassword();
    void backToForm();
    void handOver(QString token);
    void addWayOut();
    // The view that held the keyboard went: it goes on to the new view's way forward.
    void keyboardTo(AppButton* button);

    PublicPagesContext m_context;
    std::unique_ptr<PublicConsumerCubit> m_cubit;
    QWidget* m_column = nullptr;
    ShareSurface* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_view = nullptr;
    QString m_linkText;
    QString m_passwordText;
    std::optional<QString> m_passwordError;
    bool m_checking = false;
    std::optional<QString> m_lastToken;
    int m_stateSerial = 0;
    // Pushed over another page, whose bar leads back; else the router's page of "/p",
    // which leads out itself.
    bool m_pushed = false;
    bool m_wayOutAdded = false;
    // The control that held the keyboard in the view last drawn showed its ring.
    bool m_keyboardRing = false;
};

} // namespace korvane
