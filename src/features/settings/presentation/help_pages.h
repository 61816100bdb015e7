/*
 * Declares the help page and the two pages it opens. The help page alone holds state, the search
 * text and the widgets that depend on it, while the other two are filled in their constructors and
 * report back through callbacks.
 */
#pragma once

#include "features/settings/domain/help_catalog.h"
#include "features/settings/domain/product_texts.h"
#include "features/settings/presentation/settings_frame.h"
#include "features/settings/presentation/url_opener.h"

#include <QPointer>
#include <functional>

namespace korvane {

class AppTextField;

// The help centre: the categories, or the articles matching the search text, and the
// support card.
class HelpPage : public SettingsFrame {
    Q_OBJECT
public:
    HelpPage(ProductTexts texts, std::function<void()> onBack = {}, UrlOpener openUrl = desktopUrlOpener(),
        QWidget* parent = nullptr);

    static QString countLine(qsizetype count);

private:
    void onQueryChanged(const QString& text);
    void showCategory(const HelpCategory& category);
    void showArticle(const HelpArticle& article);
    void push(QWidget* page);
    void pop();
    void openSupport();
    QWidget* buildCategories();
    QWidget* buildResults();

    ProductTexts m_texts;
    UrlOpener m_openUrl;
    // The text as typed, not trimmed.
    QString m_query;
    AppTextField* m_search;
    QWidget* m_categories;
    // Null while no search is shown; otherwise the widget of the latest query, replaced at each
    // change.
    QPointer<QWidget> m_results;
};

// Lists one category's articles; the chosen one goes to openArticle.
class HelpCategoryPage : public SettingsFrame {
    Q_OBJECT
public:
    HelpCategoryPage(const HelpCategory& category, std::function<void(const HelpArticle&)> openArticle,
        std::function<void()> onBack, QWidget* parent = nullptr);
};

class HelpArticleView : public SettingsFrame {
    Q_OBJECT
public:
    HelpArticleView(const HelpArticle& article, std::function<void()> onBack, QWidget* parent = nullptr);
};

} // namespace korvane
