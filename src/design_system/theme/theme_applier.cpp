#include "design_system/theme/theme_applier.h"

#include "design_system/theme/app_style.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/plain_text_policy.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariant>
#include <QWidget>

namespace korvane {

namespace {
// Where the application keeps the style it was given, for as long as that style lives.
const char* const kInstalledStyle = "korvaneInstalledStyle";

QVariant themeValue(const AppTheme& theme)
{
    return QVariant::fromValue(std::make_shared<const AppTheme>(theme));
}
} // namespace

void ThemeApplier::apply(QApplication& app, const AppTheme& theme)
{
    PlainTextPolicy::install(app);
    // The same theme again (the root view taking over the window the first frame was
    // painted in, with that frame's theme): applied anyway, every widget would be
    // polished again, twice, for the same look.
    const auto current = app.property(AppTheme::kProperty).value<std::shared_ptr<const AppTheme>>();
    const QString styleSheet = theme.styleSheet();
    if (current && *current == theme && app.styleSheet() == styleSheet)
        return;
    // Once a style sheet is set, QApplication::style() is the sheet's wrapper, not ours:
    // the style is known by the pointer kept when it was installed.
    const auto installed = app.property(kInstalledStyle).value<QPointer<QObject>>();
    if (!installed || !qobject_cast<AppStyle*>(installed.data())) {
        auto* style = new AppStyle;
        QApplication::setStyle(style);
        app.setProperty(kInstalledStyle, QVariant::fromValue(QPointer<QObject>(style)));
    }
    app.setProperty(AppTheme::kProperty, themeValue(theme));
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.text().bodyMedium.font);
    app.setStyleSheet(styleSheet);
    // Re-polishing by the style sheet puts back palettes saved earlier, so components
    // restyle once more when everything is in place.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &restyle);
    }
}

void ThemeApplier::applyTo(QWidget* root, const AppTheme& theme)
{
    root->setProperty(AppTheme::kProperty, themeValue(theme));
    root->setPalette(theme.palette());
    root->setFont(theme.text().bodyMedium.font);
    root->setStyleSheet(theme.styleSheet());
    const QWidgetList widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &restyle);
    }
}

void ThemeApplier::applyAnimated(QApplication& app, QWidget* window, const AppTheme& theme)
{
    if (!window || !window->isVisible()) {
        apply(app, theme);
        return;
    }
    // A still picture of the old look fades out over the new one.
    auto* snapshot = new QLabel(window);
    snapshot->setPixmap(window->grab());
    snapshot->setGeometry(window->rect());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->show();
    snapshot->raise();
    apply(app, theme);
    auto* opacity = new QGraphicsOpacityEffect(snapshot);
    snapshot->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", snapshot);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::Linear);
    QObject::connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
    fade->start();
}

} // namespace korvane
