#include "features/settings/presentation/settings_navigator.h"

namespace korvane {

SettingsNavigator::SettingsNavigator(QWidget* root, QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("settingsNavigator"));
    addWidget(root);
}

SettingsNavigator* SettingsNavigator::of(const QWidget* widget)
{
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* navigator = qobject_cast<SettingsNavigator*>(up))
            return navigator;
    }
    return nullptr;
}

void SettingsNavigator::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void SettingsNavigator::pop()
{
    if (!canPop())
        return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    setCurrentIndex(count() - 1);
    top->deleteLater();
}

} // namespace korvane

#include "moc_settings_navigator.cpp"
