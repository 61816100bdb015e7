/*
 * Shows a failure from three stored values: the action label, the reference and whether a retry is
 * offered. The setters store their part and call refresh(), which works out texts and visibility
 * from all of them, so the setters may be called in either order. Colours and fonts are handled
 * apart from that, in restyle(), which runs at construction and on theme changes. A click on the
 * button leaves the view as the retryRequested() signal; the view itself retries nothing.
 */
#include "design_system/feedback/error_state_view.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_style_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kErrorIconSize = 64;
} // namespace

ErrorStateView::ErrorStateView(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_reference(new QLabel(this))
    , m_retry(new QPushButton(this))
{
    // Same frame as the empty state: a centred column of readable width.
    auto* area = new QVBoxLayout(this);
    area->setContentsMargins(32, 32, 32, 32);
    area->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(460);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column outweighs the side stretches 100 to 1, so it grows first, up to 460, and only the
    // width beyond that centres it.
    row->addWidget(columnWidget, 100);
    row->addStretch(1);
    area->addLayout(row);
    area->addStretch(1);
    auto* outer = new QVBoxLayout(columnWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_icon->setObjectName(QStringLiteral("errorIcon"));
    m_icon->setFixedSize(kErrorIconSize, kErrorIconSize);
    outer->addWidget(m_icon, 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    m_title->setObjectName(QStringLiteral("errorTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);
    m_reference->setObjectName(QStringLiteral("errorReference"));
    m_reference->setTextFormat(Qt::PlainText);
    m_reference->setAlignment(Qt::AlignHCenter);
    m_reference->setTextInteractionFlags(Qt::TextSelectableByMouse); // support asks for it
    // The gap above the reference is the label's own margin rather than layout spacing, so it
    // disappears with the label when there is no reference.
    m_reference->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(m_reference);
    m_retry->setObjectName(QStringLiteral("korvaneTonalButton"));
    m_retry->setCursor(Qt::PointingHandCursor);
    outer->addSpacing(16);
    outer->addWidget(m_retry, 0, Qt::AlignHCenter);
    // The click is forwarded signal to signal; the owner decides what a retry does and when the
    // presentation changes.
    connect(m_retry, &QPushButton::clicked, this, &ErrorStateView::retryRequested);
    // Hides the reference and the button at once, since neither has any content before the first
    // setPresentation().
    refresh();
    restyle();
}

void ErrorStateView::setPresentation(
    const QString& title, const std::optional<QString>& actionLabel, const std::optional<QString>& correlationId)
{
    // The title is written straight to its label, as its visibility depends on nothing else; the
    // two optional parts are kept for refresh().
    m_title->setText(title);
    m_actionLabel = actionLabel;
    m_correlationId = correlationId;
    refresh();
}

void ErrorStateView::setRetryOffered(bool offered)
{
    // Kept apart from the presentation, so a later setPresentation() does not withdraw an offer
    // already made.
    m_retryOffered = offered;
    refresh();
}

void ErrorStateView::refresh()
{
    // A present but empty reference counts as none, otherwise the prefix would stand alone.
    const bool hasReference = m_correlationId.has_value() && !m_correlationId->isEmpty();
    m_reference->setText(hasReference ? QStringLiteral("Reference : ") + *m_correlationId : QString());
    m_reference->setVisible(hasReference);
    // Both conditions are needed. With an offer but no label the button would be blank, and with a
    // label but no offer nobody has agreed to retry; in either case it stays hidden.
    const bool canRetry = m_retryOffered && m_actionLabel.has_value() && !m_actionLabel->isEmpty();
    m_retry->setText(canRetry ? *m_actionLabel : QString());
    m_retry->setVisible(canRetry);
}

void ErrorStateView::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    // The reference points into the local theme, which therefore has to stay in scope until the
    // end of the method.
    const ColorScheme& c = theme.colors();
    m_icon->setPixmap(AppIcon::pixmap(AppIconGlyph::ErrorOutline, kErrorIconSize, c.error, devicePixelRatioF()));
    theme.text().bodyMedium.withColor(c.onSurface).applyTo(m_title);
    theme.text().bodySmall.withColor(c.outline).applyTo(m_reference);
    // The icon takes the same colour as the button's text, set in the style sheet below, so the
    // two must be changed together.
    m_retry->setIcon(AppIcon::icon(AppIconGlyph::Refresh, 18, c.onSecondaryContainer));
    m_retry->setIconSize(QSize(18, 18));
    // A tonal filled button: secondary container fill, no border.
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton#korvaneTonalButton { background-color: %1; color: %2; "
                       "border: none; border-radius: 10px; padding: 10px 20px 10px 16px; "
                       "font-weight: 600; }"
                       "QPushButton#korvaneTonalButton:hover { background-color: %3; }"
                       "QPushButton#korvaneTonalButton:pressed { background-color: %4; }")
            .arg(ThemeStyleSheet::rgba(c.secondaryContainer), ThemeStyleSheet::rgba(c.onSecondaryContainer),
                ThemeStyleSheet::rgba(blendOver(c.secondaryContainer, withAlpha(c.onSecondaryContainer, 0.08))),
                ThemeStyleSheet::rgba(blendOver(c.secondaryContainer, withAlpha(c.onSecondaryContainer, 0.12)))));
}

void ErrorStateView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // Our own style sheet change also lands here; restyle only for theme changes.
        if (!m_restyling) {
            // Marks that restyle() is running: a style or palette event that reaches this view
            // meanwhile goes to the base class only, and cannot start restyle() inside itself.
            m_restyling = true;
            restyle();
            m_restyling = false;
        }
    }
    QWidget::changeEvent(event);
}

} // namespace korvane

#include "moc_error_state_view.cpp"
