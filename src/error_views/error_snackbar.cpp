/*
 * Builds the floating error panel, keeps it at the foot of its window and cuts its detail to two
 * lines. A new snackbar first retires the one found by object name, and a timer deletes it unless
 * an action is added. Placement settles the width, then the text, then the height, and runs again
 * when the window resizes. Closing goes through deleteLater, so a pointer to a snackbar should not
 * be kept across the event loop without a guard.
 */
#include "error_views/error_snackbar.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kRadius = 12;
constexpr int kBottomMargin = 16;
const char* const kObjectName = "korvaneErrorSnackbar";

// The error-container colours, or the plain error colours when the theme has none.
std::pair<QColor, QColor> snackbarColors(const AppTheme& theme)
{
    const ColorScheme& colors = theme.colors();
    if (colors.errorContainer.isValid() && colors.onErrorContainer.isValid())
        return { colors.errorContainer, colors.onErrorContainer };
    return { colors.error, colors.onError };
}

} // namespace

ErrorSnackbar* ErrorSnackbar::current(QWidget* context)
{
    if (!context)
        return nullptr;
    // The object name is the search key, and direct children suffice because show makes the window
    // the parent.
    return context->window()->findChild<ErrorSnackbar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

ErrorSnackbar* ErrorSnackbar::show(QWidget* context, const ErrorPresentation& presentation)
{
    // Unlike current, this needs a non-null context.
    QWidget* window = context->window();
    if (ErrorSnackbar* previous = current(context)) {
        previous->hide();
        previous->deleteLater();
        // deleteLater leaves the old snackbar in the window until the event loop runs; without its
        // name, current no longer finds it.
        previous->setObjectName(QString());
    }
    auto* snackbar = new ErrorSnackbar(window, presentation);
    KorvaToast::keepOutOfFocus(snackbar);
    // Qualified because the static show of this class hides the inherited one.
    snackbar->QWidget::show();
    snackbar->raise();
    return snackbar;
}

ErrorSnackbar::ErrorSnackbar(QWidget* window, const ErrorPresentation& presentation)
    : QFrame(window)
    , m_window(window)
    , m_fullDetail(presentation.detail.value_or(QString()))
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground, false);
    const AppTheme theme = AppTheme::of(window);
    const auto [background, foreground] = snackbarColors(theme);

    m_title = new QLabel(presentation.title, this);
    m_title->setObjectName(QStringLiteral("snackbarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("snackbarDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    // The theme sizes its fonts in pixels, so a point size here would come out larger than
    // the title it should sit under; the scale's small size keeps it a step below.
    QFont detailFont = m_detail->font();
    detailFont.setPixelSize(theme.text().bodySmall.font.pixelSize());
    detailFont.setWeight(QFont::Normal);
    m_detail->setFont(detailFont);
    m_detail->setVisible(presentation.detail.has_value());

    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, foreground);
    m_title->setPalette(palette);
    m_detail->setPalette(palette);
    // Set after the labels took their palette, so the background goes to the frame alone, where
    // paintEvent reads it.
    palette.setColor(QPalette::Window, background);
    setPalette(palette);

    m_close = new AppIconButton(AppIconGlyph::Close, 18, this);
    m_close->setObjectName(QStringLiteral("snackbarClose"));
    m_close->setIconColor(foreground);
    m_close->setToolTip(QStringLiteral("Fermer"));
    m_close->setAccessibleName(QStringLiteral("Fermer"));
    connect(m_close, &QAbstractButton::clicked, this, &QObject::deleteLater);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 12, 8, 12);
    m_row->setSpacing(8);
    m_row->addLayout(texts, 1);
    m_row->addWidget(m_close, 0, Qt::AlignTop);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("displayTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDisplayMs);
    connect(m_timer, &QTimer::timeout, this, &QObject::deleteLater);
    m_timer->start();

    // The window's resizes are not sent to its children, so they are watched from here.
    window->installEventFilter(this);
    place();
}

void ErrorSnackbar::setAction(const QString& label, std::function<void()> action, QWidget* focusAfter)
{
    auto* button = new AppButton(label, AppButtonVariant::Text, this);
    button->setObjectName(QStringLiteral("snackbarAction"));
    button->setSize(AppButtonSize::Small);
    connect(button, &QAbstractButton::clicked, this,
        [this, action = std::move(action), focusAfter = QPointer<QWidget>(focusAfter)] {
            // Read before hide, which takes the focus away from the button.
            const bool keys = isAncestorOf(QApplication::focusWidget());
            hide();
            // Deletion is deferred because the button, a child of this widget, is still emitting
            // clicked. Hiding first also takes the snackbar off the screen before the action runs.
            deleteLater();
            if (action)
                action();
            // The guarded pointer turns null if the action deletes the page, and a hidden page
            // gets no focus.
            if (keys && focusAfter && focusAfter->isVisible())
                focusAfter->setFocus(Qt::OtherFocusReason);
        });
    // Inserting at the close button's index puts the action just before it.
    m_row->insertWidget(m_row->indexOf(m_close), button, 0, Qt::AlignVCenter);
    button->show();
    // Tab meets the action before the close button, as they read.
    QWidget::setTabOrder(button, m_close);
    // Reached by Tab as the close button is, never taking the focus by itself.
    KorvaToast::keepOutOfFocus(this);
    m_timer->stop();
    // The button takes width from the texts, so the lines and the height are worked out again.
    place();
}

bool ErrorSnackbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void ErrorSnackbar::place()
{
    // The size changes below can call resizeEvent at once; the flag keeps it from calling place
    // again.
    m_placing = true;
    // A window 400 wide gives 400 - 32 = 368, one 1000 wide gives the maximum of 480, and one
    // narrower than the two margins gives 0.
    const int width = std::max(0, std::min(m_window->width() - 2 * kSideMargin, kMaxWidth));
    setFixedWidth(width);
    // The detail's lines follow the width its label gets: laid out at this width first,
    // then cut into its lines, then measured.
    if (layout())
        layout()->activate();
    elideDetail();
    // heightForWidth gives -1 when the height does not depend on the width; the size hint then
    // serves.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Centred across, with the margin below: in a 1000 by 700 window, a 480 by 60 snackbar lands
    // at x 260, y 624.
    setGeometry((m_window->width() - width) / 2, m_window->height() - height - kBottomMargin, width, height);
    m_placing = false;
}

void ErrorSnackbar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elideDetail();
    // Lines cut again for the label's final width may need another height.
    if (!m_placing) {
        const int needed = heightForWidth(width());
        // Placing again only on a real difference lets the exchange between place and resizeEvent
        // come to rest.
        if (needed > 0 && needed != height())
            place();
    }
}

// Two lines at most, the second ending in an ellipsis when the detail is longer.
void ErrorSnackbar::elideDetail()
{
    if (m_fullDetail.isEmpty())
        return;
    // While the label has no useful width, the frame's width less 80 stands in, 400 for a frame of
    // 480; the floor of 1 keeps the width positive.
    const int available = std::max(1, m_detail->width() > 1 ? m_detail->width() : width() - 80);
    const QFontMetrics metrics(m_detail->font());
    if (metrics.horizontalAdvance(m_fullDetail) <= available) {
        m_detail->setText(m_fullDetail);
        return;
    }
    // Fill the first line word by word, then elide the rest into the second.
    const QStringList words = m_fullDetail.split(QLatin1Char(' '));
    QString first;
    // Counts the words that fit on the first line, and so is the index where the rest begins. With
    // four words of which two fit, it ends at 2 and the last two go to the second line.
    qsizetype used = 0;
    for (; used < words.size(); ++used) {
        const QString candidate = first.isEmpty() ? words.at(used) : first + QLatin1Char(' ') + words.at(used);
        if (metrics.horizontalAdvance(candidate) > available)
            break;
        first = candidate;
    }
    const QString rest = words.mid(used).join(QLatin1Char(' '));
    const QString second = metrics.elidedText(rest, Qt::ElideRight, available);
    // When even the first word is too wide, the first line stays empty and the whole detail
    // becomes one elided line.
    m_detail->setText(first.isEmpty() ? second : first + QLatin1Char('\n') + second);
}

void ErrorSnackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Filling just the rounded shape leaves the corners showing the window beneath.
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
}

} // namespace korvane

#include "moc_error_snackbar.cpp"
