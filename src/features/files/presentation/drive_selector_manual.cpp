/*
 * Builds the form used to enter a drive id by hand, with a painted warning box above the text
 * field and two buttons. The open button and the field's own submit signal share one slot, which
 * cleans the text and emits the id. Retry is passed straight on as a signal, so the form itself
 * neither loads nor opens a drive.
 */
#include "features/files/presentation/drive_selector_manual.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The message in the error-container colours, behind a warning icon.
class DriveSelectorWarning : public QWidget {
public:
    // Only the text is a child widget; the background and the icon come from paintEvent, which
    // runs beneath the label.
    DriveSelectorWarning(const QString& message, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        // The left margin of 44 keeps the text clear of the painted icon: 12 to its edge, 24 for
        // its width and 8 of gap. It has to change together with the icon's rectangle in
        // paintEvent.
        row->setContentsMargins(12 + 24 + 8, 12, 12, 12);
        m_label = new QLabel(message, this);
        m_label->setObjectName(QStringLiteral("driveSelectorMessage"));
        // Plain text shows characters such as "<" in a message as they are, where automatic
        // detection could take them for markup.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        // This colour is the counterpart of the errorContainer background painted below, so the
        // two should be changed as a pair.
        TextStyleBinding::bind(m_label,
            [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onErrorContainer); });
        row->addWidget(m_label);
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.errorContainer);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // Centred on the current height, so the icon stays in the middle when the message wraps:
        // in a box 64 high it starts at y 20.
        AppIcon::paint(
            painter, AppIconGlyph::WarningAmber, QRectF(12, (height() - 24) / 2.0, 24, 24), scheme.onErrorContainer);
    }

    QLabel* m_label;
};

} // namespace

DriveSelectorManual::DriveSelectorManual(const QString& message, const QString& initialId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("driveSelectorManual"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* form = new QWidget(this);
    // Caps the form's width, while the equal stretches above and below it in the outer layout keep
    // it vertically centred.
    form->setMaximumWidth(480);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DriveSelectorWarning(message, form));
    column->addSpacing(16);
    auto* title = new TextLabel(
        QStringLiteral("Selectionnez un drive (saisie manuelle)"), TextLevel::titleLarge, TextTone::standard, form);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(8);
    auto* hint = new TextLabel(
        QStringLiteral("Collez ici l'UUID du drive a ouvrir."), TextLevel::bodyMedium, TextTone::variant, form);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(16);
    m_field = new AppTextField(AppTextFieldVariant::Text, form);
    m_field->setObjectName(QStringLiteral("driveIdField"));
    m_field->setLabel(QStringLiteral("Drive UUID"));
    m_field->setHint(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    // An empty initial id leaves the hint visible, and submitting then does nothing until
    // something is typed.
    m_field->setText(initialId);
    column->addWidget(m_field);
    column->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Secondary, form);
    retry->setObjectName(QStringLiteral("driveSelectorRetry"));
    retry->setLeadingIcon(AppIconGlyph::Refresh);
    auto* open = new AppButton(QStringLiteral("Ouvrir"), AppButtonVariant::Primary, form);
    open->setObjectName(QStringLiteral("driveSelectorOpen"));
    // Equal stretch factors share the row's spare width evenly between the two buttons.
    buttons->addWidget(retry, 1);
    buttons->addWidget(open, 1);
    column->addLayout(buttons);
    outer->addStretch(1);
    outer->addWidget(form, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    connect(retry, &QAbstractButton::clicked, this, &DriveSelectorManual::retryRequested);
    connect(open, &QAbstractButton::clicked, this, &DriveSelectorManual::submit);
    // The field's signal takes the same path as the button, so both get the same trimming and
    // blank check.
    connect(m_field, &AppTextField::submitted, this, &DriveSelectorManual::submit);
}

void DriveSelectorManual::submit()
{
    // Trimming removes spaces or line breaks picked up when pasting: " abc " is emitted as "abc".
    // Text of spaces only becomes empty and emits nothing.
    const QString id = m_field->text().trimmed();
    if (id.isEmpty())
        return;
    Q_EMIT submitted(id);
}

} // namespace korvane

#include "moc_drive_selector_manual.cpp"
