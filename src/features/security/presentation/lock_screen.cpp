#include "features/security/presentation/lock_screen.h"

#include "features/security/application/app_lock_cubit.h"
#include "features/security/presentation/security_icons.h"
#include "features/security/presentation/security_palette.h"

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
    setAutoFillBackground(false);

    auto* icon = new QLabel(this);
    icon->setPixmap(securityIcon(SecurityGlyph::lock, SecurityPalette::primary(), 72, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QStringLiteral("Korvane est verrouillé"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: 600; color: %1;").arg(SecurityPalette::onSurface().name()));

    auto* hint = new QLabel(QStringLiteral("Authentifiez-vous pour continuer."), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(SecurityPalette::muted().name()));

    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(SecurityPalette::error().name()));
    m_error->hide();

    m_button = new QPushButton(kUnlockLabel, this);
    m_button->setIcon(
        QIcon(securityIcon(SecurityGlyph::fingerprint, SecurityPalette::onPrimary(), 20, devicePixelRatioF())));
    m_button->setIconSize(QSize(20, 20));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(44);
    m_button->setMinimumWidth(200);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                       " padding: 0 24px; font-size: 15px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: %4; }")
            .arg(SecurityPalette::primary().name(), SecurityPalette::onPrimary().name(),
                SecurityPalette::primary().darker(115).name(), SecurityPalette::primary().lighter(140).name()));
    connect(m_button, &QPushButton::clicked, this, &LockScreen::tryUnlock);

    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addWidget(m_error, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch();
}

QString LockScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void LockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_triedOnFirstShow)
        return;
    m_triedOnFirstShow = true;
    // After the first frame, so the screen is up while the platform asks the user.
    QTimer::singleShot(0, this, &LockScreen::tryUnlock);
}

void LockScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SecurityPalette::surface());
}

void LockScreen::tryUnlock()
{
    if (m_busy)
        return;
    setBusy(true);
    setErrorText(QString());
    // The context object drops the answer when this view is gone.
    QCoro::connect(m_cubit.tryUnlock(), this, [this](bool verified) {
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
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

} // namespace korvane
