/*
 * Shows one message with an optional undo at the bottom of a window and keeps it in place as the
 * window is resized. show() closes the snackbar it finds, then builds the new one as a direct
 * child of the window, which is how current() finds it later without a stored pointer. The
 * constructor puts an event filter on the window, and close() takes it off, hides the snackbar and
 * leaves the deletion to the event loop.
 */
#include "features/files/presentation/undo_snackbar.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/support/shadow_painter.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/korva_toast.h"
#include "error_views/error_snackbar.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kSnackbarMaxWidth = 560;
constexpr int kSnackbarBottom = 24;

} // namespace

UndoSnackbar* UndoSnackbar::show(QWidget* context, const QString& text, std::function<void()> undo)
{
    QWidget* window = context->window();
    if (UndoSnackbar* previous = current(context))
        previous->close();
    auto* snackbar = new UndoSnackbar(window, text, std::move(undo));
    KorvaToast::keepOutOfFocus(snackbar);
    // Qualified because the static show() of this class hides the one of QWidget.
    snackbar->QWidget::show();
    snackbar->raise();
    return snackbar;
}

UndoSnackbar* UndoSnackbar::current(QWidget* context)
{
    for (UndoSnackbar* snackbar : context->window()->findChildren<UndoSnackbar*>(Qt::FindDirectChildrenOnly)) {
        // A closed snackbar stays a child until the event loop deletes it; being hidden, it is
        // passed over here.
        if (snackbar->isVisible())
            return snackbar;
    }
    return nullptr;
}

UndoSnackbar::UndoSnackbar(QWidget* window, const QString& text, std::function<void()> undo)
    : QWidget(window)
    , m_window(window)
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("undoSnackbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    m_text->setObjectName(QStringLiteral("undoSnackbarText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    TextStyleBinding::bind(m_text,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onInverseSurface); });
    row->addWidget(m_text, 1);
    if (undo) {
        auto* action = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, this);
        action->setObjectName(QStringLiteral("undoSnackbarAction"));
        action->setSize(AppButtonSize::Small);
        connect(action, &QAbstractButton::clicked, this, [this, undo] {
            // Hidden before the undo runs, so a snackbar that the undo shows does not find this
            // one as current. The deletion is deferred, so the captured function is still alive
            // for the call below.
            close();
            undo();
        });
        row->addWidget(action);
    }
    auto* dismiss = new AppIconButton(AppIconGlyph::Close, 18, this);
    dismiss->setObjectName(QStringLiteral("undoSnackbarClose"));
    dismiss->setToolTip(QStringLiteral("Fermer"));
    connect(dismiss, &QAbstractButton::clicked, this, &UndoSnackbar::close);
    row->addWidget(dismiss);
    // Needs close() as its counterpart, which removes the filter from the same window.
    window->installEventFilter(this);
    place();
}

QString UndoSnackbar::text() const
{
    return m_text->text();
}

void UndoSnackbar::close()
{
    m_window->removeEventFilter(this);
    hide();
    deleteLater();
}

void UndoSnackbar::place()
{
    // Leaves 16 pixels on each side of a narrow window: a width of 400 gives 368 at x = 16, a
    // width of 1000 gives the full 560 at x = 220. The height follows the wrapped text, with 48 as
    // the least.
    const int width = std::min(kSnackbarMaxWidth, m_window->width() - 32);
    const int height = std::max(48, heightForWidth(width));
    setGeometry((m_window->width() - width) / 2, m_window->height() - height - kSnackbarBottom, width, height);
}

void UndoSnackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::of(this).colors().inverseSurface);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// Waits for ChildPolished rather than ChildAdded, since a child just added may not be fully
// constructed and the cast would not yet recognise its class.
bool UndoSnackbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    // A failure shown on the window takes the place of every snackbar there, this one
    // included: the user reads what went wrong, not an offer to take back what came before.
    if (watched == m_window && event->type() == QEvent::ChildPolished
        && qobject_cast<ErrorSnackbar*>(static_cast<QChildEvent*>(event)->child()))
        close();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_undo_snackbar.cpp"
