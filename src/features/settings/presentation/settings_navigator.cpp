/*
 * Stacks pages over a root at index 0 and remembers beside them where the focus was. push adds one
 * page and one focus entry, pop removes one of each, so pages must come and go through these two
 * for the lists to match.
 */
#include "features/settings/presentation/settings_navigator.h"

#include <QApplication>

namespace korvane {

SettingsNavigator::SettingsNavigator(QWidget* root, QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("settingsNavigator"));
    addWidget(root);
}

SettingsNavigator* SettingsNavigator::of(const QWidget* widget)
{
    // Starts at the parent, so a navigator passed in finds an outer one, not itself.
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* navigator = qobject_cast<SettingsNavigator*>(up))
            return navigator;
    }
    return nullptr;
}

void SettingsNavigator::push(QWidget* page)
{
    QWidget* focused = QApplication::focusWidget();
    // A null entry is stored when the focus was elsewhere, keeping one entry per page.
    m_focusBelow.append(focused && isAncestorOf(focused) ? focused : nullptr);
    addWidget(page);
    setCurrentWidget(page);
}

void SettingsNavigator::pop()
{
    if (!canPop())
        return;
    QWidget* top = widget(count() - 1);
    // Hidden first, the page gives up the focus before it is taken back below.
    setCurrentIndex(count() - 2);
    removeWidget(top);
    // Deferred, because pop may run from a click on the page's own back button.
    top->deleteLater();
    const QPointer<QWidget> focus = m_focusBelow.isEmpty() ? nullptr : m_focusBelow.takeLast();
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace korvane

#include "moc_settings_navigator.cpp"
