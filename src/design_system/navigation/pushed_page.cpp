#include "design_system/navigation/pushed_page.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

PushedPage::PushedPage(QWidget* window, QWidget* page)
    : QWidget(window)
    , m_window(window)
    , m_page(page)
    , m_bar(new QWidget(this))
    , m_back(AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour")))
{
    setObjectName(QStringLiteral("pushed-page"));
    // The page holds the focus itself only while none of its controls can (as it shows,
    // while its content loads): never a Tab stop of its own, where nothing would show the
    // focus.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = m_bar;
    bar->setObjectName(QStringLiteral("pushed-page-bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 2);
    m_back->setParent(bar);
    m_back->setObjectName(QStringLiteral("pushed-page-back"));
    row->addWidget(m_back);
    row->addStretch(1);
    column->addWidget(bar);
    page->setParent(this);
    column->addWidget(page, 1);
    connect(m_back, &QAbstractButton::clicked, this, &PushedPage::back);
    BackKeys::attach(this, [this] {
        if (m_dismissed)
            return false;
        back();
        return true;
    });
    window->installEventFilter(this);
    // Watches where the focus goes, to keep it out of the pages below.
    qApp->installEventFilter(this);
}

void PushedPage::setBackBarShown(bool shown)
{
    if (!shown && m_bar->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    m_bar->setVisible(shown);
}

void PushedPage::hideBackBarWhile(QWidget* owner)
{
    setBackBarShown(false);
    // Bound to the bar, not to this page: a page torn down with the owner inside it
    // shows nothing again.
    QWidget* bar = m_bar;
    connect(owner, &QObject::destroyed, bar, [bar] { bar->setVisible(true); });
}

PushedPage* PushedPage::push(QWidget* from, QWidget* page)
{
    QWidget* window = from ? from->window() : nullptr;
    if (!window || !page) {
        delete page;
        return nullptr;
    }
    auto* pushed = new PushedPage(window, page);
    pushed->m_previousFocus = window->focusWidget();
    connect(from, &QObject::destroyed, pushed, &PushedPage::dismiss);
    pushed->setGeometry(window->rect());
    pushed->show();
    pushed->raise();
    KorvaToast::raiseAbove(window);
    // A field of the page that takes the focus as it shows keeps it; otherwise the page
    // takes it, so that nothing under it goes on receiving the keys.
    if (!pushed->isAncestorOf(QApplication::focusWidget()))
        pushed->setFocus(Qt::OtherFocusReason);
    return pushed;
}

PushedPage* PushedPage::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* pushed = qobject_cast<PushedPage*>(const_cast<QWidget*>(w)))
            return pushed;
    }
    return nullptr;
}

void PushedPage::dismissAll(const QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return;
    const QList<PushedPage*> pages = window->findChildren<PushedPage*>(Qt::FindDirectChildrenOnly);
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        (*it)->dismiss();
}

void PushedPage::back()
{
    if (m_dismissed)
        return;
    bool stepped = false;
    if (m_page->metaObject()->indexOfMethod("goBack()") >= 0)
        QMetaObject::invokeMethod(m_page, "goBack", Qt::DirectConnection, Q_RETURN_ARG(bool, stepped));
    if (!stepped) {
        dismiss();
        return;
    }
    // The step may have taken away what held the focus.
    QMetaObject::invokeMethod(this, [self = QPointer<PushedPage>(this)] {
        if (self && !self->m_dismissed && !self->isAncestorOf(QApplication::focusWidget()))
            self->focusFirstControl();
    }, Qt::QueuedConnection);
}

void PushedPage::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    qApp->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    // The focus goes back where it was, unless that lies under a page still pushed (the
    // page below drew itself anew meanwhile): then that page's first field takes it.
    PushedPage* below = nullptr;
    if (m_window) {
        const QList<PushedPage*> pages = m_window->findChildren<PushedPage*>(Qt::FindDirectChildrenOnly);
        for (auto it = pages.crbegin(); it != pages.crend() && !below; ++it) {
            if (*it != this && !(*it)->m_dismissed)
                below = *it;
        }
    }
    const bool previousShown = m_previousFocus && m_previousFocus->isVisible();
    if (below && !(previousShown && below->isAncestorOf(m_previousFocus)))
        below->focusFirstControl();
    else if (previousShown)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT dismissed();
    deleteLater();
}

void PushedPage::reclaimFocusFrom(QWidget* focused)
{
    // The focus may fall out of the page when the widget holding it goes (a gate replaced
    // by the folder): it must not land on a page below, which would then take the keys.
    if (!m_window || focused == this || isAncestorOf(focused) || !isVisible())
        return;
    QWidget* top = focused;
    while (top && top->parentWidget() != m_window)
        top = top->parentWidget();
    const QObjectList& stack = m_window->children();
    if (!top || stack.indexOf(top) > stack.indexOf(this))
        return; // over this page (a dialog), or in another window
    QMetaObject::invokeMethod(this, [self = QPointer<PushedPage>(this)] {
        if (self && !self->m_dismissed && !self->isAncestorOf(QApplication::focusWidget()))
            self->focusFirstControl();
    }, Qt::QueuedConnection);
}

void PushedPage::focusFirstControl()
{
    const auto reachable = [](const QWidget* candidate) {
        return candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus);
    };
    // A field first (the link to paste, the password), else the first other control that
    // is no button and no mere scrolling area.
    const QList<QWidget*> descendants = m_page->findChildren<QWidget*>();
    for (QWidget* candidate : descendants) {
        if (reachable(candidate) && candidate->testAttribute(Qt::WA_InputMethodEnabled)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (QWidget* candidate : descendants) {
        if (reachable(candidate) && !qobject_cast<QAbstractButton*>(candidate)
            && !qobject_cast<QAbstractScrollArea*>(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool PushedPage::isBackKey(const QKeyEvent& event)
{
    return BackKeys::isBackKey(event);
}

bool PushedPage::event(QEvent* event)
{
    // Tab and Shift+Tab go round the page's own controls: the page is modal for the
    // keyboard as it is for the mouse.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(event);
}

// A control of the page hands Tab up to here (QWidget::focusNextPrevChild asks its
// parent): the next control is looked for among the page's own, never in the pages the
// window's chain goes on to below this one.
bool PushedPage::focusNextPrevChild(bool next)
{
    if (m_dismissed)
        return QWidget::focusNextPrevChild(next);
    QWidget* current = QApplication::focusWidget();
    QWidget* candidate = current && isAncestorOf(current) ? current : this;
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            break;
        if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}

void PushedPage::paintEvent(QPaintEvent*)
{
    // The window's own background, which the pages show where they draw nothing: the bar
    // and the page read as one surface.
    QPainter painter(this);
    painter.fillRect(rect(),
        m_window ? m_window->palette().color(QPalette::Window) : AppTheme::of(this).colors().surfaceContainerLowest);
}

bool PushedPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        setGeometry(m_window->rect());
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && !m_dismissed)
        reclaimFocusFrom(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_pushed_page.cpp"
