#include "features/auth/presentation/login_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/type_scale.h"
#include "features/auth/presentation/auth_cubit_sign_in_actions.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_backdrop.h"
#include "features/auth/presentation/brand_mark.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/login_validators.h"
#include "features/auth/presentation/sign_in_actions.h"
#include "l10n/app_l10n.h"
#include "shared_models/failure.h"

#include <QAccessible>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// The form is centred in its column, so the layout gives it its preferred width while it
// reckons heights for the column's full width: a wrapped error text then got the height
// of fewer lines than it shows, and was cut. The label asks for the height its text
// needs at the width it really has. That height is measured from the text itself: the
// label's own heightForWidth() never answers less than its minimum height, so a minimum
// once fitted at a narrow width (a label not laid out yet) would never come down again,
// and the text would float in the middle of a box a dozen lines high.
void fitLoginErrorHeight(QLabel* label)
{
    const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (area.width() <= 0)
        return;
    const QRect text = label->fontMetrics().boundingRect(
        QRect(0, 0, area.width(), QWIDGETSIZE_MAX), int(label->alignment()) | Qt::TextWordWrap, label->text());
    const int needed = text.height() + label->height() - area.height();
    if (needed > 0 && needed != label->minimumHeight())
        label->setMinimumHeight(needed);
}

class LoginErrorLabel final : public QLabel {
public:
    explicit LoginErrorLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // Beside the icon, which sits at the top: a box taller than the text keeps its
        // first line level with the icon.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fitLoginErrorHeight(this);
    }
};

// The brand pane's lines under the tagline.
const struct {
    AppIconGlyph glyph;
    const char* text;
} kFeatureLines[] = {
    { AppIconGlyph::Refresh, "Synchronisation desktop et mobile" },
    { AppIconGlyph::Lock, "Partage sécurisé, liens protégés" },
    { AppIconGlyph::CheckCircleOutline, "Vos données hébergées et chiffrées en France" },
};

// One line of the brand pane: an icon and a text, in white.
QWidget* featureLine(AppIconGlyph glyph, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(line);
    icon->setPixmap(AppIcon::pixmap(glyph, 20, Qt::white, parent->devicePixelRatioF()));
    auto* label = new TextLabel(text, line);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
    label->setPalette(palette);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

} // namespace

// Tells the page when an assistive technology starts listening, so that the brand
// column's texts are there as widgets for it to read.
class LoginPage::AccessibilityWatch final : public QAccessible::ActivationObserver {
public:
    explicit AccessibilityWatch(LoginPage& page)
        : m_page(page)
    {
        QAccessible::installActivationObserver(this);
    }
    ~AccessibilityWatch() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override
    {
        // Queued: the observers are being called in turn, this one among them.
        if (active)
            QMetaObject::invokeMethod(&m_page, [page = &m_page] { page->buildBrandColumn(); }, Qt::QueuedConnection);
    }

private:
    LoginPage& m_page;
};

LoginPage::LoginPage(AuthCubit& cubit, PasswordResetRequester& passwordReset, QWidget* parent)
    : LoginPage(std::make_unique<AuthCubitSignInActions>(cubit, passwordReset), nullptr, parent)
{
}

LoginPage::LoginPage(SignInActions& actions, QWidget* parent)
    : LoginPage(nullptr, &actions, parent)
{
}

LoginPage::~LoginPage() = default;

LoginPage::LoginPage(std::unique_ptr<SignInActions> owned, SignInActions* given, QWidget* parent)
    : QWidget(parent)
    , m_ownedActions(std::move(owned))
    , m_actions(given ? *given : *m_ownedActions)
{
    m_brandPane = buildBrandPane();
    m_brandPane->setObjectName(QStringLiteral("brandPane"));
    m_brandPane->installEventFilter(this);

    // The form sits either in the right half under a title (wide) or on a card headed
    // by the brand (narrow); it moves between the two as the window is resized.
    // Made in the scroll area's viewport: set there afterwards, it would be styled again,
    // the whole tree.
    m_scroll = new QScrollArea(this);
    // Tab and the wheel scroll it through its fields; taking the focus itself, it would
    // catch the keys meant for the field the user is sent to after a refusal.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scrollContent = new BrandBackdrop(m_scroll->viewport());
    auto* scrollContent = m_scrollContent;
    auto* contentLayout = new QVBoxLayout(scrollContent);
    contentLayout->setContentsMargins(24, 32, 24, 32);
    contentLayout->addStretch(1);

    m_wideColumn = new QWidget(scrollContent);
    m_wideColumn->setMaximumWidth(kFormMaxWidth);
    m_wideColumnLayout = new QVBoxLayout(m_wideColumn);
    m_wideColumnLayout->setContentsMargins(0, 0, 0, 0);
    m_wideColumnLayout->setSpacing(8);
    auto* title = new TextLabel(
        QStringLiteral("Connexion"), AppTheme::of(this).text().headlineSmall.withWeight(700), m_wideColumn);
    title->setWordWrap(true);
    auto* subtitle = new TextLabel(
        QStringLiteral("Accédez à votre espace Korvane."), DriveTypography::authTagline(this), m_wideColumn);
    subtitle->setWordWrap(true);
    m_wideColumnLayout->addWidget(title);
    m_wideColumnLayout->addWidget(subtitle);
    m_wideColumnLayout->addSpacing(20);
    // The form is made where the wide layout shows it, the layout of every window of the
    // application's sizes: a built tree moved to another parent is styled again, widget
    // by widget, and the page placed before it has its size lays itself out for nothing.
    m_form = buildForm(m_wideColumn);
    m_wideColumnLayout->addWidget(m_form);
    contentLayout->addWidget(m_wideColumn, 0, Qt::AlignHCenter);

    contentLayout->addStretch(1);

    // The content is given to the scroll area once its viewport has the size the page
    // gives it: given earlier, the scroll area sizes the whole tree for its hint and then
    // for the default viewport's width, where the wrapped texts are many lines tall, and
    // the first frame shows a vertical bar that the next one takes away.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_brandPane, 1);
    root->addWidget(m_scroll, 1);

    m_scrollContent->setSurfaceOnly(true);
    m_scroll->viewport()->installEventFilter(this);
    m_email->setAutofocus(true);

    m_actions.watch(this, [this] { onStateChanged(); });
    render();
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_brandPane && event->type() == QEvent::Resize)
        onBrandPaneResized();
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        if (!m_contentGiven) {
            // Sized first, the content is laid out once, at its width.
            m_contentGiven = true;
            fitFormWidth();
            m_scrollContent->resize(m_scroll->viewport()->size());
            m_scroll->setWidget(m_scrollContent);
        }
        fitFormWidth();
    }
    return QWidget::eventFilter(watched, event);
}

// The form takes a definite width: left to the layouts it would be as wide as its
// widest text, change width with every message, and get the heights of its wrapped
// texts (field errors, the code's help line, the error box) for another width than
// its own, which cuts them.
void LoginPage::fitFormWidth()
{
    // Until the content is given, the viewport has not its size yet.
    if (!m_contentGiven)
        return;
    const int margins = 2 * 24 + (m_wide ? 0 : 2 * 28);
    const int width = std::clamp(m_scroll->viewport()->width() - margins, 1, kFormMaxWidth);
    if (m_form->width() != width || m_form->minimumWidth() != width)
        m_form->setFixedWidth(width);
}

// The narrow layout's card: made the first time the page is narrow, as windows of the
// application's sizes never show it.
void LoginPage::buildCard()
{
    m_card = new AppCard(AppCardVariant::Elevated, m_scrollContent);
    m_card->setPadding(28);
    m_card->setMaximumWidth(kFormMaxWidth + 56);
    auto* cardInner = new QWidget(m_card);
    m_cardLayout = new QVBoxLayout(cardInner);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(8);
    m_cardLayout->addWidget(new BrandMark(72, false, cardInner), 0, Qt::AlignHCenter);
    auto* cardName = new TextLabel(brand::productName, DriveTypography::authHero(this), cardInner);
    cardName->setWordWrap(true);
    cardName->setAlignment(Qt::AlignCenter);
    auto* cardTagline = new TextLabel(brand::tagline, DriveTypography::authTagline(this), cardInner);
    cardTagline->setWordWrap(true);
    cardTagline->setAlignment(Qt::AlignCenter);
    m_cardLayout->addWidget(cardName);
    m_cardLayout->addWidget(cardTagline);
    m_cardLayout->addSpacing(16);
    m_card->setChild(cardInner);
    // Under the wide column, before the closing stretch.
    auto* contentLayout = static_cast<QVBoxLayout*>(m_scrollContent->layout());
    contentLayout->insertWidget(contentLayout->indexOf(m_wideColumn) + 1, m_card, 0, Qt::AlignHCenter);
}

BrandBackdrop* LoginPage::buildBrandPane()
{
    auto* pane = new BrandBackdrop(this);
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(48, 48, 48, 48);
    outer->addStretch(1);
    outer->addStretch(1);
    return pane;
}

void LoginPage::onBrandPaneResized()
{
    if (m_brandColumn) {
        fitBrandColumn();
        return;
    }
    if (!m_brandPane->hasStoredOverlay() && storedColumnFits()) {
        // The column's widgets (made, styled, laid out, their fonts loaded, painted) were
        // about a tenth of the first frame; at the size every window opens with they are
        // the stored picture of themselves, and what they say is told by hand.
        const brand::PaintedColumn& column = brand::paintedColumn();
        m_brandPane->setStoredOverlay(column.pixels, column.at);
        QStringList description { brand::tagline };
        for (const auto& line : kFeatureLines)
            description.append(QString::fromUtf8(line.text));
        m_brandPane->setAccessibleName(brand::productName);
        m_brandPane->setAccessibleDescription(description.join(QLatin1Char('\n')));
        m_accessibilityWatch = std::make_unique<AccessibilityWatch>(*this);
        return;
    }
    if (m_brandPane->hasStoredOverlay() && m_brandPane->size() == brand::paintedBackdrop().size())
        return;
    buildBrandColumn();
}

// The stored column stands for the widgets only where they would paint it: the pane at
// the stored size, one device pixel per pixel, the page's texts in the fonts it was
// painted with, and no assistive technology waiting for the texts.
bool LoginPage::storedColumnFits() const
{
    const brand::PaintedColumn& column = brand::paintedColumn();
    const QImage backdrop = brand::paintedBackdrop();
    if (column.pixels.isNull() || backdrop.isNull() || m_brandPane->size() != backdrop.size()
        || m_brandPane->devicePixelRatioF() != 1.0 || QAccessible::isActive())
        return false;
    if (!QRect(QPoint(0, 0), backdrop.size()).contains(QRect(column.at, column.pixels.size())))
        return false;
    // The application's font is loaded by then (the fields are made with it).
    return column.family == TypeScale::uiFontFamily() && column.shownFamily == QFontInfo(font()).family();
}

void LoginPage::buildBrandColumn()
{
    if (m_brandColumn)
        return;
    m_accessibilityWatch.reset();
    m_brandPane->setStoredOverlay(QImage(), QPoint());
    m_brandPane->setAccessibleName(QString());
    m_brandPane->setAccessibleDescription(QString());

    auto* column = new QWidget(m_brandPane);
    m_brandColumn = column;
    column->setObjectName(QStringLiteral("brandColumn"));
    column->setMaximumWidth(360);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new BrandMark(64, false, column), 0, Qt::AlignLeft);
    auto* name = new TextLabel(
        brand::productName, DriveTypography::authHero(this).withColor(Qt::white).withWeight(700), column);
    name->setWordWrap(true);
    auto* tagline = new TextLabel(
        brand::tagline, DriveTypography::authTagline(this).withColor(QColor(255, 255, 255, 220)), column);
    tagline->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(tagline);
    layout->addSpacing(16);
    for (const auto& line : kFeatureLines) {
        m_brandLines.append(featureLine(line.glyph, QString::fromUtf8(line.text), column));
        layout->addWidget(m_brandLines.last());
    }

    // Between the two stretches, which centre it.
    auto* outer = static_cast<QVBoxLayout*>(m_brandPane->layout());
    outer->insertWidget(1, column, 0, Qt::AlignHCenter);
    // Placed at once: the pane may be on screen already.
    column->show();
    outer->activate();
    // The height it needs whole, at the width it was given (its texts wrap within it).
    m_brandColumnHeight = std::max(column->heightForWidth(column->width()), column->sizeHint().height());
    fitBrandColumn();
}

// A window made shorter than its minimum size (a desktop that lets it be) would squeeze
// the column's parts over one another: its lines give way first, then the whole column,
// leaving the picture.
void LoginPage::fitBrandColumn()
{
    if (!m_brandColumn)
        return;
    const QMargins margins = m_brandPane->layout()->contentsMargins();
    const int room = m_brandPane->height() - margins.top() - margins.bottom();
    const bool whole = room >= m_brandColumnHeight;
    const bool linesShown = !m_brandLines.first()->isHidden();
    if (whole) {
        if (linesShown && !m_brandColumn->isHidden())
            return;
        for (QWidget* line : std::as_const(m_brandLines))
            line->show();
        m_brandColumn->setMinimumWidth(0);
        m_brandColumn->show();
    } else {
        if (linesShown) {
            // The lines are its widest parts: without them the column would narrow and its
            // tagline wrap, taller than the room it was measured for.
            m_brandColumn->setMinimumWidth(m_brandColumn->width());
            for (QWidget* line : std::as_const(m_brandLines))
                line->hide();
        }
        const int head = m_brandColumn->heightForWidth(m_brandColumn->minimumWidth());
        m_brandColumn->setVisible(room >= std::max(head, m_brandColumn->layout()->minimumSize().height()));
    }
    m_brandPane->layout()->activate();
}

QWidget* LoginPage::buildForm(QWidget* parent)
{
    auto* form = new QWidget(parent);
    form->setMaximumWidth(kFormMaxWidth);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_email = new AppTextField(AppTextFieldVariant::Email, form);
    m_email->setLabel(QStringLiteral("Email"));
    m_email->setPrefixIcon(AppIconGlyph::Mail);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    connect(m_email, &AppTextField::textChanged, this, &LoginPage::onEmailChanged);
    connect(m_email, &AppTextField::submitted, this, [this] { m_password->editor()->setFocus(); });

    m_password = new AppTextField(AppTextFieldVariant::Password, form);
    m_password->setLabel(QStringLiteral("Mot de passe"));
    m_password->setPrefixIcon(AppIconGlyph::Lock);
    m_password->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(m_password, &AppTextField::submitted, this, &LoginPage::submit);
    if (m_password->suffixButton())
        connect(m_password->suffixButton(), &QAbstractButton::clicked, this, &LoginPage::updatePasswordTooltip);
    updatePasswordTooltip();

    m_forgot = new AppButton(QStringLiteral("Mot de passe oublié ?"), AppButtonVariant::Text, form);
    m_forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
    connect(m_forgot, &AppButton::clicked, this, &LoginPage::openForgotPassword);

    m_submit = new AppButton(QStringLiteral("Se connecter"), AppButtonVariant::Primary, form);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &AppButton::clicked, this, &LoginPage::submit);
    m_submit->setLeadingIcon(AppIconGlyph::ChevronRight);
    m_submit->setSize(AppButtonSize::Large);
    m_submit->setFullWidth(true);

    const AppTheme theme = AppTheme::of(this);
    auto* closing = new TextLabel(QStringLiteral("Mot de passe oublié ou pas encore de compte ?\n"
                                                 "Contactez votre administrateur Korvane."),
        theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant), form);
    closing->setWordWrap(true);
    closing->setAlignment(Qt::AlignCenter);

    layout->addWidget(m_email);
    layout->addWidget(m_password);
    layout->addWidget(m_forgot, 0, Qt::AlignRight);
    layout->addSpacing(4);
    layout->addWidget(m_submit);
    // The error box comes under the button when there is something to say (buildErrorBox).
    layout->addSpacing(8);
    layout->addWidget(closing);
    return form;
}

// The box under the button: made the first time there is something to say there, as a
// page just opened has nothing (its own style sheet, its widgets and its icon were a part
// of the first frame's cost).
void LoginPage::buildErrorBox()
{
    m_errorBox = new QFrame(m_form);
    m_errorBox->setObjectName(QStringLiteral("loginErrorBox"));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    auto* errorIcon = new QLabel(m_errorBox);
    errorIcon->setObjectName(QStringLiteral("loginErrorIcon"));
    m_errorText = new LoginErrorLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("loginErrorText"));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    m_errorBox->setVisible(false);
    auto* layout = static_cast<QVBoxLayout*>(m_form->layout());
    layout->insertWidget(layout->indexOf(m_submit) + 1, m_errorBox);
}

// The second-factor field: made the first time the service asks for a code.
void LoginPage::buildCodeField()
{
    const AppL10n& l10n = AppL10n::of(this);
    m_code = new AppTextField(AppTextFieldVariant::Text, m_form);
    m_code->setObjectName(QStringLiteral("codeField"));
    m_code->setLabel(l10n.loginMfaCodeLabel());
    m_code->setHelpText(l10n.loginMfaCodeHint());
    m_code->setPrefixIcon(AppIconGlyph::Lock);
    m_code->setMaxLength(6);
    m_code->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setEnabled(!m_actions.state().busy);
    connect(m_code, &AppTextField::submitted, this, &LoginPage::submit);
    auto* layout = static_cast<QVBoxLayout*>(m_form->layout());
    layout->insertWidget(layout->indexOf(m_forgot) + 1, m_code);
    // Where it shows in the form, and so in the tab order: before the button.
    // (The field hands its focus to its editor, which takes the place in the chain.)
    QWidget::setTabOrder(m_forgot, m_code->editor());
}

void LoginPage::updatePasswordTooltip()
{
    if (AppIconButton* eye = m_password->suffixButton()) {
        const QString tip = m_password->isTextHidden() ? QStringLiteral("Afficher le mot de passe")
                                                       : QStringLiteral("Masquer le mot de passe");
        eye->setToolTip(tip);
        eye->setAccessibleName(tip);
    }
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void LoginPage::applyLayout()
{
    const bool wide = width() >= kWideLayoutMinWidth;
    if (m_placed && wide == m_wide)
        return;
    m_placed = true;
    m_wide = wide;
    if (!wide && !m_card)
        buildCard();
    // Only what changes: shown again, a widget lays itself out again at once.
    if (m_brandPane->isHidden() == wide)
        m_brandPane->setVisible(wide);
    if (m_wideColumn->isHidden() == wide)
        m_wideColumn->setVisible(wide);
    if (m_card && m_card->isHidden() != wide)
        m_card->setVisible(!wide);
    m_scrollContent->setSurfaceOnly(wide);
    QVBoxLayout* home = wide ? m_wideColumnLayout : m_cardLayout;
    if (m_form->parentWidget() != home->parentWidget()) {
        home->addWidget(m_form);
        m_form->show();
    }
    // At once, not at the layout request these changes posted: on the first show the
    // window's exposure paints before that request is handled, and the first frame
    // would show the form centred across the whole page with no brand pane beside it.
    if (QLayout* own = layout())
        own->activate();
    fitFormWidth();
    update();
}

void LoginPage::submit()
{
    if (m_actions.state().busy)
        return;
    const AppL10n& l10n = AppL10n::of(this);
    const std::optional<QString> emailError = login_checks::email(m_email->text());
    const std::optional<QString> passwordError = login_checks::password(m_password->text());
    const std::optional<QString> codeError =
        m_secondFactorShown ? login_checks::secondFactorCode(m_code->text(), l10n) : std::nullopt;
    m_email->setErrorText(emailError.value_or(QString()));
    m_password->setErrorText(passwordError.value_or(QString()));
    if (m_code)
        m_code->setErrorText(codeError.value_or(QString()));
    if (emailError || passwordError || codeError)
        return;

    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    std::optional<QString> code;
    const QString typedCode = m_secondFactorShown ? m_code->text().trimmed() : QString();
    if (!typedCode.isEmpty())
        code = typedCode;
    m_actions.signIn(m_email->text().trimmed(), m_password->text(), code);
}

void LoginPage::onStateChanged()
{
    const SignInActions::State state = m_actions.state();
    if (state.error && isSecondFactorChallenge(*state.error)) {
        m_challengeEmail = m_email->text().trimmed().toLower();
        setSecondFactorShown(true);
    }
    if (state.authenticated) {
        // The password has done its work; it does not stay in the widget's memory.
        m_password->setText(QString());
        if (m_code)
            m_code->setText(QString());
    }
    render();
    // Submitting took the focus away while the fields were disabled; when the service
    // answers with something to correct, the keyboard goes where the next thing is typed.
    const bool answered = m_wasBusy && !state.busy;
    m_wasBusy = state.busy;
    if (answered && state.error && !state.authenticated && !focusWidget()) {
        AppTextField* next = m_secondFactorShown && m_code ? m_code : m_password;
        next->editor()->setFocus(Qt::OtherFocusReason);
        next->lineEdit()->selectAll();
    }
}

void LoginPage::render()
{
    const SignInActions::State state = m_actions.state();
    const bool busy = state.busy;
    m_email->setEnabled(!busy);
    m_password->setEnabled(!busy);
    if (m_code)
        m_code->setEnabled(!busy);
    m_forgot->setEnabled(!busy);
    m_submit->setEnabled(!busy);
    m_submit->setLoading(busy);

    // The error box belongs to a failed sign-in or restore alone.
    const std::optional<Failure>& error = state.error;
    if (error && !m_errorBox)
        buildErrorBox();
    if (!m_errorBox)
        return;
    if (error)
        m_errorText->setText(loginErrorMessage(*error, AppL10n::of(this)));
    styleErrorBox();
    m_errorBox->setVisible(error.has_value());
    if (error)
        fitLoginErrorHeight(m_errorText);
}

void LoginPage::styleErrorBox()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    const QColor background = colors.errorContainer;
    const QColor foreground = colors.onErrorContainer;
    m_errorBox->setStyleSheet(QStringLiteral("#loginErrorBox { background: %1; border-radius: 10px; } "
                                             "#loginErrorBox QLabel { color: %2; }")
                                  .arg(background.name(), foreground.name()));
    if (auto* icon = m_errorBox->findChild<QLabel*>(QStringLiteral("loginErrorIcon"))) {
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::ErrorOutline, 20, foreground, devicePixelRatioF()));
    }
}

void LoginPage::onEmailChanged()
{
    if (!m_secondFactorShown)
        return;
    if (m_email->text().trimmed().toLower() != m_challengeEmail) {
        m_code->setText(QString());
        setSecondFactorShown(false);
    }
}

void LoginPage::setSecondFactorShown(bool shown)
{
    if (shown && !m_code)
        buildCodeField();
    m_secondFactorShown = shown;
    if (!m_code)
        return;
    m_code->setVisible(shown);
    if (!shown)
        m_code->setErrorText(QString());
}

void LoginPage::openForgotPassword()
{
    fireAndForget(showForgotPasswordDialog(this, m_actions.passwordReset(), m_email->text().trimmed()),
        QStringLiteral("mot de passe oublie"));
}

} // namespace korvane

#include "moc_login_page.cpp"
