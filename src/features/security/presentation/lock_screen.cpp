/*
 * Shows the locked view and runs one unlock attempt at a time. The first show queues an attempt
 * and the button starts further ones; both go through tryUnlock, which sets the busy state, clears
 * the old error and asks the cubit. The answer frees the button and, when negative, shows the
 * failure text. Colours are set in applyTheme, run at the end of the constructor and on each
 * palette change. A success does not hide the view here.
 */
#include "features/security/presentation/lock_screen.h"

#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/theme/app_theme.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/presentation/security_icons.h"

#include <QCoroTask>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QString kUnlockLabel = QStringLiteral("Déverrouiller");
const QString kBusyLabel = QStringLiteral("Vérification…");
} // namespace

LockScreen::LockScreen(AppLockCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);

    m_title = new QLabel(QStringLiteral("Korvane est verrouillé"), this);
    m_title->setAlignment(Qt::AlignCenter);

    m_hint = new QLabel(QStringLiteral("Authentifiez-vous pour continuer."), this);
    m_hint->setAlignment(Qt::AlignCenter);

    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextFormat(Qt::PlainText);
    // Hidden until there is a message, so the column keeps no gap for it.
    m_error->hide();

    m_button = new QPushButton(kUnlockLabel, this);
    m_button->setObjectName(QStringLiteral("unlockButton"));
    m_button->setIconSize(QSize(20, 20));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(44);
    m_button->setMinimumWidth(200);
    connect(m_button, &QPushButton::clicked, this, &LockScreen::tryUnlock);

    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
    column->addWidget(m_error, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch();

    // Last, as it writes to the labels and the button created above.
    applyTheme();
}

void LockScreen::applyTheme()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    m_surface = colors.surface;
    m_icon->setPixmap(securityIcon(SecurityGlyph::lock, colors.primary, 72, devicePixelRatioF()));
    m_title->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: 600; color: %1;").arg(colors.onSurface.name()));
    m_hint->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(colors.onSurfaceVariant.name()));
    m_error->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(colors.error.name()));
    m_button->setIcon(QIcon(securityIcon(SecurityGlyph::fingerprint, colors.onPrimary, 20, devicePixelRatioF())));
    // The radius is half the fixed height, 44 / 2 = 22, which gives round ends. name() leaves out
    // alpha, so the disabled background is first blended over the surface into an opaque colour.
    // The hover colour from darker(115) divides the brightness by 1.15: 230 becomes 200.
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                       " padding: 0px 24px; min-height: 44px; max-height: 44px; font-size: 15px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(colors.primary.name(), colors.onPrimary.name(), colors.primary.darker(115).name(),
                blendOver(colors.surface, withAlpha(colors.onSurface, 0.12)).name(), colors.onSurfaceVariant.name()));
    update();
}

void LockScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

QString LockScreen::errorText() const
{
    // isHidden asks about the label itself; isVisible would also be false while the window is not
    // shown, and the message would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

void LockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_triedOnFirstShow)
        return;
    // Set before the attempt is queued, so another show before it runs queues no second one.
    m_triedOnFirstShow = true;
    // After the first frame, so the screen is up while the platform asks the user.
    QTimer::singleShot(0, this, &LockScreen::tryUnlock);
}

void LockScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_surface);
}

void LockScreen::tryUnlock()
{
    // The queued attempt and a click can both arrive; the one that comes while another is pending
    // is dropped.
    if (m_busy)
        return;
    setBusy(true);
    setErrorText(QString());
    // The context object drops the answer when this view is gone.
    fireAndForget(m_cubit.tryUnlock(), QStringLiteral("deverrouillage"), this, [this](bool verified) {
        // Done for either answer, so the user can try again after a failure.
        setBusy(false);
        if (!verified)
            setErrorText(failureText);
    });
}

void LockScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setText(busy ? kBusyLabel : kUnlockLabel);
}

void LockScreen::setErrorText(const QString& text)
{
    // An empty text hides the label, which is how tryUnlock removes the previous failure.
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

} // namespace korvane

#include "moc_lock_screen.cpp"
