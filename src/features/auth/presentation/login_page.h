#pragma once

#include <QList>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppCard;
class AppTextField;
class AuthCubit;
class BrandBackdrop;
class Failure;
class PasswordResetRequester;
class SignInActions;

// The sign-in screen: e-mail and password, the second-factor code when the service
// asks for it, and the error of the last attempt. It drives the session through its
// actions and never navigates: the router leaves it once the session is authenticated.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideLayoutMinWidth = 900;
    static constexpr int kFormMaxWidth = 400;

    // `actions` must outlive the page.
    explicit LoginPage(SignInActions& actions, QWidget* parent = nullptr);
    // On the session holder directly.
    LoginPage(AuthCubit& cubit, PasswordResetRequester& passwordReset, QWidget* parent = nullptr);
    ~LoginPage() override;

    // Runs the checks and, when they pass, asks the session holder to sign in.
    void submit();

    bool isWideLayout() const { return m_wide; }
    bool isSecondFactorShown() const { return m_secondFactorShown; }
    AppTextField* emailField() const { return m_email; }
    AppTextField* passwordField() const { return m_password; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoginPage(std::unique_ptr<SignInActions> owned, SignInActions* given, QWidget* parent);
    QWidget* buildForm(QWidget* parent);
    BrandBackdrop* buildBrandPane();
    // The pane's column is made at the pane's first size, as its widgets or, at the size
    // the window opens with, as the stored pixels of those widgets until the pane changes
    // size (or an assistive technology is there).
    void onBrandPaneResized();
    bool storedColumnFits() const;
    void buildBrandColumn();
    void fitBrandColumn();
    void buildCard();
    void buildErrorBox();
    void buildCodeField();
    void applyLayout();
    void fitFormWidth();
    void onStateChanged();
    void render();
    // The box under the button, in the error colours with the error icon, whatever the
    // session's failure says (the second-factor prompt included).
    void styleErrorBox();
    void onEmailChanged();
    void setSecondFactorShown(bool shown);
    void openForgotPassword();
    void updatePasswordTooltip();

    std::unique_ptr<SignInActions> m_ownedActions;
    SignInActions& m_actions;

    // Placed for the page's width: at its first resize (it is built for the wide layout).
    bool m_placed = false;
    // Given to the scroll area at its viewport's first resize.
    bool m_contentGiven = false;
    bool m_wide = true;
    bool m_secondFactorShown = false;
    bool m_wasBusy = false;
    QString m_challengeEmail;

    class AccessibilityWatch;
    std::unique_ptr<AccessibilityWatch> m_accessibilityWatch;
    BrandBackdrop* m_brandPane = nullptr;
    QWidget* m_brandColumn = nullptr;
    QList<QWidget*> m_brandLines;
    int m_brandColumnHeight = 0;
    QScrollArea* m_scroll = nullptr;
    BrandBackdrop* m_scrollContent = nullptr;
    QWidget* m_wideColumn = nullptr;
    QVBoxLayout* m_wideColumnLayout = nullptr;
    AppCard* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_form = nullptr;
    AppTextField* m_email = nullptr;
    AppTextField* m_password = nullptr;
    AppTextField* m_code = nullptr;
    AppButton* m_forgot = nullptr;
    AppButton* m_submit = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
};

} // namespace korvane
