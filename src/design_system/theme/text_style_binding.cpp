/*
 * Reapplies a text style whenever its widget's style or parent changes. The binding is a child of
 * the widget and filters its events, so it is destroyed along with it.
 */
#include "design_system/theme/text_style_binding.h"

#include "design_system/theme/app_theme.h"

#include <QEvent>
#include <QWidget>

namespace korvane {

void TextStyleBinding::bind(QWidget* widget, StyleOf style)
{
    // One binding per widget: a new style replaces the old one.
    if (auto* existing = widget->findChild<TextStyleBinding*>(QString(), Qt::FindDirectChildrenOnly))
        delete existing;
    // The widget owns the new object as its parent. The style function must not be empty, since
    // the constructor calls it at once.
    new TextStyleBinding(widget, std::move(style));
}

TextStyleBinding::TextStyleBinding(QWidget* widget, StyleOf style)
    : QObject(widget)
    , m_widget(widget)
    , m_style(std::move(style))
{
    widget->installEventFilter(this);
    apply();
}

void TextStyleBinding::apply()
{
    // Setting font and palette can itself trigger a style change; the flag stops that from
    // recursing.
    m_applying = true;
    m_style(AppTheme::of(m_widget)).applyTo(m_widget);
    m_applying = false;
}

bool TextStyleBinding::eventFilter(QObject* watched, QEvent* event)
{
    // A new parent can bring a different scoped theme.
    if (watched == m_widget && !m_applying
        && (event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange))
        apply();
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_text_style_binding.cpp"
