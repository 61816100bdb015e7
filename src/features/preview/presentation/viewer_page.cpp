/*
 * Provides the frame shared by full-window viewers: a top bar with back arrow, title and actions
 * above an empty body that subclasses fill. open() lays the page over the context's window,
 * remembers the focused widget and watches the window's size through an event filter. The back
 * arrow, Escape and Alt+Left all end in goBack(), which undoes this and schedules the page's
 * deletion. The dark flag is shared by the bar's palette, the icon colours and the painted
 * background.
 */
#include "features/preview/presentation/viewer_page.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kViewerBarHeight = 56;

} // namespace

// Members are initialised in their declaration order, which puts m_bar before the layout and
// widgets built on it. m_actions has no parent until it is added to the bar's layout.
ViewerPage::ViewerPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_barLayout(new QHBoxLayout(m_bar))
    , m_actions(new QHBoxLayout())
    , m_back(new AppIconButton(AppIconGlyph::ArrowBack, 20, m_bar))
    , m_title(new ElidedNameLabel(title, m_bar))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, false);
    m_bar->setObjectName(QStringLiteral("viewerAppBar"));
    m_bar->setFixedHeight(kViewerBarHeight);
    m_bar->setAutoFillBackground(true);
    m_barLayout->setContentsMargins(8, 0, 16, 0);
    m_barLayout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("viewerBack"));
    m_back->setToolTip(QStringLiteral("Retour"));
    m_back->setAccessibleName(QStringLiteral("Retour"));
    m_title->setObjectName(QStringLiteral("viewerTitle"));
    // A file name containing markup is shown as its characters.
    m_title->setTextFormat(Qt::PlainText);
    // With the horizontal hint ignored, a long name can't widen the bar; the title takes the space
    // the back arrow and actions leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_actions->setSpacing(4);
    m_barLayout->addWidget(m_back);
    m_barLayout->addWidget(m_title, 1);
    m_barLayout->addLayout(m_actions);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_body, 1);
    connect(m_back, &QAbstractButton::clicked, this, &ViewerPage::goBack);
    // The mouse's back button and the Back key go back too, as on every page with an arrow.
    PageTopBar::declare(this, m_bar, m_back);
    restyleBar();
}

// Without a context the page gets no parent and no filter, and shows as a window of its own.
void ViewerPage::open(QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    m_window = window;
    if (window) {
        // Must be read before setFocus() below, which would make the page itself the window's
        // focus widget.
        m_previousFocus = window->focusWidget();
        setParent(window);
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    show();
    raise();
    // Comes after raise(), which has just put the page above its siblings in the window.
    if (window)
        KorvaToast::raiseAbove(window);
    setFocus(Qt::OtherFocusReason);
}

// Several inputs can ask to go back before the deferred deletion happens; m_closing lets only the
// first through, so closed() is emitted once. Deletion is deferred because the call may come from
// the page's own button or key handler. The previous focus is a QPointer, so a widget destroyed
// meanwhile is skipped.
void ViewerPage::goBack()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    deleteLater();
}

// The button comes back unconnected, for the caller to wire. It is coloured here when dark, since
// setDark() reaches only the buttons that exist when it runs.
AppIconButton* ViewerPage::addAction(AppIconGlyph glyph, const QString& tooltip, const QString& objectName)
{
    auto* button = new AppIconButton(glyph, 20, m_bar);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    if (m_dark)
        button->setIconColor(Qt::white);
    m_actions->addWidget(button);
    return button;
}

void ViewerPage::addTrailingWidget(QWidget* widget)
{
    widget->setParent(m_bar);
    m_actions->addWidget(widget);
}

void ViewerPage::setDark(bool dark)
{
    m_dark = dark;
    restyleBar();
    update();
}

// The button search is recursive, so icon buttons nested inside a trailing widget are recoloured
// too. In light mode they receive an invalid QColor instead of an explicit colour.
void ViewerPage::restyleBar()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, m_dark ? QColor(0x12, 0x12, 0x12) : colors.surface);
    palette.setColor(QPalette::WindowText, m_dark ? QColor(Qt::white) : colors.onSurface);
    m_bar->setPalette(palette);
    m_title->setPalette(palette);
    const QColor icon = m_dark ? QColor(Qt::white) : QColor();
    m_back->setIconColor(icon);
    for (AppIconButton* button : m_bar->findChildren<AppIconButton*>())
        button->setIconColor(icon);
}

void ViewerPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_dark ? QColor(Qt::black) : AppTheme::of(this).windowBackground());
}

// Only keys that the focused child leaves unaccepted arrive here. Alt must be the sole modifier:
// Alt+Shift+Left doesn't go back.
void ViewerPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// No layout of the window manages the page, so its geometry is copied by hand on each resize. The
// event is only observed and still reaches the window.
bool ViewerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_viewer_page.cpp"
