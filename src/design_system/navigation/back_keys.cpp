#include "design_system/navigation/back_keys.h"

#include "design_system/support/keyboard_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace korvane {

namespace {

constexpr const char* kOwnEscape = "korvaneOwnEscape";

// One way back of a page, kept as a child of the page so that it goes with it.
class BackKeyHandle : public QObject {
public:
    BackKeyHandle(QWidget* page, std::function<bool()> back)
        : QObject(page)
        , m_back(std::move(back))
    {
        setObjectName(QStringLiteral("korvaneBackKeys"));
    }

    // A copy runs: going back may delete the page, and this handle with it.
    bool back() const
    {
        const std::function<bool()> back = m_back;
        return back && back();
    }

private:
    std::function<bool()> m_back;
};

QList<BackKeyHandle*> handlesOf(const QWidget* page)
{
    QList<BackKeyHandle*> handles;
    for (QObject* child : page->children()) {
        if (child->objectName() == QLatin1String("korvaneBackKeys")) {
            if (auto* handle = dynamic_cast<BackKeyHandle*>(child))
                handles.append(handle);
        }
    }
    return handles;
}

// Whether a layer stacked after the page or one of its ancestors lies over all of it: a
// dialog drawn in the window, a pushed page, a drawer. Toasts and other small layers do
// not cover it.
bool covered(const QWidget* page)
{
    for (const QWidget* w = page; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        const QRect area(page->mapTo(parent, QPoint(0, 0)), page->size());
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* layer = qobject_cast<const QWidget*>(siblings.at(i));
            if (layer && !layer->isWindow() && layer->isVisible() && layer->geometry().contains(area))
                return true;
        }
    }
    return false;
}

bool pageGoesBack(const QWidget* page)
{
    const QList<BackKeyHandle*> handles = handlesOf(page);
    if (handles.isEmpty() || covered(page))
        return false;
    for (BackKeyHandle* handle : handles) {
        if (handle->back())
            return true;
    }
    return false;
}

// The page the window shows: the one shown page with a way back that nothing covers and
// that holds no other such page. None when there are several side by side.
QWidget* shownPage(const QWidget* window)
{
    QList<QWidget*> pages;
    for (QWidget* candidate : window->findChildren<QWidget*>()) {
        if (candidate->isVisible() && !candidate->isWindow() && !handlesOf(candidate).isEmpty() && !covered(candidate))
            pages.append(candidate);
    }
    QList<QWidget*> innermost;
    for (QWidget* page : std::as_const(pages)) {
        const bool holdsAnother
            = std::any_of(pages.cbegin(), pages.cend(), [page](QWidget* other) { return other != page && page->isAncestorOf(other); });
        if (!holdsAnother)
            innermost.append(page);
    }
    return innermost.size() == 1 ? innermost.first() : nullptr;
}

bool windowGoesBack(const QWidget* window)
{
    QWidget* page = window ? shownPage(window) : nullptr;
    return page && BackKeys::goBack(page);
}

// Text typed and not sent is never dropped by a way back: Escape in a one-line field of a
// page that holds text clears it (the next Escape goes back), and in a multi-line one it
// does nothing.
bool fieldKeepsEscape(QWidget* target)
{
    // A dialog drawn in the window owns Escape in its fields: it closes, rather than a
    // field emptying itself behind it.
    if (insideFocusLayer(target))
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        if (line->isReadOnly() || line->text().isEmpty())
            return false;
        line->clear();
        return true;
    }
    // The key reaches a multi-line field through its viewport.
    for (QWidget* w = target; w; w = w == target ? w->parentWidget() : nullptr) {
        if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
            return !text->isReadOnly() && !text->document()->isEmpty();
        if (const auto* text = qobject_cast<const QTextEdit*>(w))
            return !text->isReadOnly() && !text->document()->isEmpty();
    }
    return false;
}

bool isBackButton(const QEvent* event)
{
    const QEvent::Type type = event->type();
    return (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
               || type == QEvent::MouseButtonRelease)
        && static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
}

// Watches the application's key and mouse events for the ways back.
class BackKeysFilter : public QObject {
public:
    explicit BackKeysFilter(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

    static void ensure()
    {
        static QPointer<BackKeysFilter> filter;
        if (!filter && qApp)
            filter = new BackKeysFilter(qApp);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!BackKeys::isBackKey(*key))
                return false;
            if (key->key() == Qt::Key_Escape) {
                if (target->property(kOwnEscape).toBool())
                    return false;
                if (target->hasFocus() && fieldKeepsEscape(target)) {
                    event->accept();
                    return true;
                }
                // Seen by each widget on its way up: only a page acts, once nothing
                // inside it took the key, and the window for a key nobody took.
                if (pageGoesBack(target) || (target->isWindow() && windowGoesBack(target))) {
                    event->accept();
                    return true;
                }
                return false;
            }
            if (BackKeys::goBack(target) || windowGoesBack(target->window())) {
                event->accept();
                return true;
            }
            return false;
        }
        if (!isBackButton(event))
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool swallowed = m_pressTaken;
            m_pressTaken = false;
            return swallowed;
        }
        // The button reaches whatever lies under the pointer, not the focus.
        m_pressTaken = BackKeys::goBack(target) || windowGoesBack(target->window());
        return m_pressTaken;
    }

private:
    bool m_pressTaken = false;
};

} // namespace

void BackKeys::attach(QWidget* page, std::function<bool()> back)
{
    if (!page || !back)
        return;
    BackKeysFilter::ensure();
    new BackKeyHandle(page, std::move(back));
}

void BackKeys::attach(QWidget* page, QAbstractButton* arrow)
{
    if (!page || !arrow)
        return;
    QPointer<QAbstractButton> button(arrow);
    QPointer<QWidget> scope(page);
    attach(page, [button, scope] {
        if (!button || !scope || !button->isEnabled() || !button->isVisibleTo(scope))
            return false;
        button->click();
        return true;
    });
}

void BackKeys::leaveEscapeTo(QWidget* field)
{
    if (field)
        field->setProperty(kOwnEscape, true);
}

bool BackKeys::isBackKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers
        = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return (event.key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        || (event.key() == Qt::Key_Left && modifiers == Qt::AltModifier) || event.key() == Qt::Key_Back;
}

bool BackKeys::goBack(QWidget* from)
{
    for (QWidget* w = from; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (pageGoesBack(w))
            return true;
    }
    return false;
}

} // namespace korvane
