/*
 * Shows the help catalogue on three pages: the help page with its search field, the articles of
 * one category, and a single article. Typing swaps the category list for a freshly built result
 * list, and clearing the field brings the categories back. Clicks on a category or an article
 * create the next page and push it on the settings navigator, with a callback that pops it again.
 * The help page does this pushing for the category page too, which only reports the chosen
 * article. The support button leaves this path and opens a mail through the injected opener.
 */
#include "features/settings/presentation/help_pages.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/toast/app_snackbar.h"
#include "features/settings/application/settings_log.h"
#include "features/settings/domain/support_mail.h"
#include "features/settings/presentation/settings_navigator.h"

#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <exception>

namespace korvane {

namespace {

// Matches the category's id exactly, including case. A category added to the catalogue without a
// line here still gets the information icon.
AppIconGlyph helpCategoryGlyph(const QString& id)
{
    if (id == QLatin1String("getting-started"))
        return AppIconGlyph::ArrowForward;
    if (id == QLatin1String("sharing"))
        return AppIconGlyph::Share;
    if (id == QLatin1String("sync"))
        return AppIconGlyph::Sync;
    if (id == QLatin1String("security"))
        return AppIconGlyph::Shield;
    if (id == QLatin1String("account"))
        return AppIconGlyph::Person;
    return AppIconGlyph::InfoOutline;
}

// The plural starts at two, as French wants it: "0 article", "1 article", "2 articles".
QString articleCount(qsizetype count)
{
    return QStringLiteral("%1 article%2").arg(count).arg(count >= 2 ? QStringLiteral("s") : QString());
}

} // namespace

HelpPage::HelpPage(ProductTexts texts, std::function<void()> onBack, UrlOpener openUrl, QWidget* parent)
    : SettingsFrame(QStringLiteral("Aide"), std::move(onBack), parent)
    , m_texts(std::move(texts))
    , m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("helpPage"));
    m_search = new AppTextField(AppTextFieldVariant::Search);
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setLabel(QStringLiteral("Rechercher dans l'aide"));
    m_search->setHint(QStringLiteral("Comment partager un fichier ?"));
    column()->addWidget(m_search);
    // A hidden part takes no room, so the results keep their own height.
    m_categories = buildCategories();
    column()->addWidget(m_categories);
    column()->addStretch(1);
    // Connected last, because onQueryChanged() uses m_categories and its place in the column,
    // which must exist by then.
    connect(m_search, &AppTextField::textChanged, this, &HelpPage::onQueryChanged);
}

// Follows the same plural rule as articleCount(): "1 résultat", but "2 résultats".
QString HelpPage::countLine(qsizetype count)
{
    return QStringLiteral("%1 résultat%2").arg(count).arg(count >= 2 ? QStringLiteral("s") : QString());
}

// Runs once, from the constructor; a search later hides this widget and does not destroy it. The
// support card is part of it, so it disappears along with the categories while results are shown.
QWidget* HelpPage::buildCategories()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("helpCategories"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QList<QWidget*> rows;
    for (const HelpCategory& category : HelpCatalog::categories()) {
        // The article count is taken while the row is built and joined to the subtitle, as in
        // "Partager · 3 articles" for a category of three.
        const QString subtitle
            = category.subtitle + QStringLiteral(" · ") + articleCount(HelpCatalog::articlesIn(category.id).size());
        AppListTile* tile = settingsLinkTile(category.title, subtitle, helpCategoryGlyph(category.id));
        tile->setObjectName(QStringLiteral("helpCategory-") + category.id);
        // The category is captured by value, so the click does not depend on the loop's reference.
        connect(tile, &AppListTile::clicked, this, [this, category] { showCategory(category); });
        rows << tile;
    }
    layout->addWidget(settingsCard(QString(), rows, list));

    auto* support = new QWidget;
    auto* supportColumn = new QVBoxLayout(support);
    supportColumn->setContentsMargins(16, 8, 16, 8);
    supportColumn->setSpacing(8);
    supportColumn->addWidget(new TextLabel(
        QStringLiteral("Besoin d'aide supplémentaire ?"), TextLevel::titleMedium, TextTone::standard, support));
    supportColumn->addWidget(TextLabel::paragraph(
        QStringLiteral("Notre équipe support vous répond en français sous 24 à 48 heures ouvrées, depuis %1.")
            .arg(m_texts.supportCity),
        TextLevel::bodyMedium, TextTone::muted, support));
    auto* contact = new AppButton(QStringLiteral("Contacter le support"), AppButtonVariant::Primary, support);
    contact->setObjectName(QStringLiteral("helpContactSupport"));
    connect(contact, &QAbstractButton::clicked, this, &HelpPage::openSupport);
    supportColumn->addWidget(contact, 0, Qt::AlignLeft);
    layout->addWidget(settingsCard(QString(), { support }, list));
    return list;
}

// Returns either the empty state or the result list, without a parent; onQueryChanged() gives it
// one by inserting it in the column. It is called for a query that holds more than blanks, so an
// empty result means that nothing matched.
QWidget* HelpPage::buildResults()
{
    const QList<HelpArticle> found = HelpCatalog::search(m_query);
    if (found.isEmpty()) {
        // The text is quoted as typed, including outer blanks, although the search itself trims
        // it.
        auto* empty = new EmptyState(AppIconGlyph::Search,
            QStringLiteral("Aucun résultat pour \"%1\"").arg(m_query),
            QStringLiteral("Essayez d'autres mots-clés ou parcourez les catégories en effaçant le champ de recherche."));
        empty->setObjectName(QStringLiteral("helpNoResult"));
        return empty;
    }
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("helpResults"));
    auto* layout = new QVBoxLayout(results);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* count = new TextLabel(countLine(found.size()), TextLevel::labelLarge, TextTone::muted, results);
    count->setObjectName(QStringLiteral("helpResultCount"));
    layout->addWidget(count);
    QList<QWidget*> rows;
    for (const HelpArticle& article : found) {
        // The results come from the catalogue itself, so the missing category is a fallback that
        // keeps the optional from being read when empty.
        const std::optional<HelpCategory> category = HelpCatalog::categoryOf(article.id);
        AppListTile* tile = settingsLinkTile(article.title,
            QStringLiteral("Dans ") + (category ? category->title : QString()), AppIconGlyph::Document);
        tile->setObjectName(QStringLiteral("helpResult-") + article.id);
        // The article is copied into the handler because the list it comes from is local and is
        // gone when this method returns.
        connect(tile, &AppListTile::clicked, this, [this, article] { showArticle(article); });
        rows << tile;
    }
    layout->addWidget(settingsCard(QString(), rows, results));
    return results;
}

// Rebuilds the results from scratch at each change of the text, so at most one result widget
// exists at a time. On the first search there is nothing to delete, and deleting a null pointer
// does nothing.
void HelpPage::onQueryChanged(const QString& text)
{
    m_query = text;
    // The results are not the sender: they can go at once.
    delete m_results;
    m_results = nullptr;
    // A query made of blanks counts as no search, so typing a space leaves the categories in view.
    const bool searching = !m_query.trimmed().isEmpty();
    m_categories->setVisible(!searching);
    if (!searching)
        return;
    m_results = buildResults();
    // The results go right after the hidden categories and so before the stretch, which keeps them
    // at the top. With the categories at index 1 they are inserted at 2 and the stretch moves to
    // 3.
    column()->insertWidget(column()->indexOf(m_categories) + 1, m_results);
}

// The category and article pages cover the help page in the settings' stack, so its
// search text is still there on the way back. Without a stack they open nowhere.
void HelpPage::push(QWidget* page)
{
    SettingsNavigator* navigator = SettingsNavigator::of(this);
    if (!navigator) {
        // The page was created without a parent, so with no stack to take it, it has to be
        // released here.
        page->deleteLater();
        return;
    }
    navigator->push(page);
}

// Looks the navigator up again at the moment of going back instead of keeping a pointer to it, and
// does nothing when there is none.
void HelpPage::pop()
{
    if (SettingsNavigator* navigator = SettingsNavigator::of(this))
        navigator->pop();
}

// An article chosen there is pushed on top of the category page, so going back once returns to the
// category and twice to the help page. The callbacks point to this help page, which therefore has
// to outlive the pages it opens.
void HelpPage::showCategory(const HelpCategory& category)
{
    push(new HelpCategoryPage(
        category, [this](const HelpArticle& article) { showArticle(article); }, [this] { pop(); }));
}

void HelpPage::showArticle(const HelpArticle& article)
{
    push(new HelpArticleView(article, [this] { pop(); }));
}

// A false result means that no application took the address; an exception is logged as well. Both
// ways the user is given the support address in the snackbar.
void HelpPage::openSupport()
{
    const QUrl address = supportMailto(m_texts.supportAddress, QStringLiteral("Demande de support Korvane Mobile"));
    try {
        if (!m_openUrl(address)) {
            AppSnackbar::warning(this,
                QStringLiteral("Aucune application e-mail configurée. Contactez %1.").arg(m_texts.supportAddress));
        }
    } catch (const std::exception& error) {
        qCWarning(lcHelp) << "Echec ouverture du client e-mail de support" << error.what();
        AppSnackbar::warning(this, QStringLiteral("Contactez %1.").arg(m_texts.supportAddress));
    }
}

// The page knows nothing of the navigator: it lists the category's articles and leaves opening
// them to openArticle.
HelpCategoryPage::HelpCategoryPage(const HelpCategory& category,
    std::function<void(const HelpArticle&)> openArticle, std::function<void()> onBack, QWidget* parent)
    : SettingsFrame(category.title, std::move(onBack), parent)
{
    setObjectName(QStringLiteral("helpCategoryPage"));
    column()->addWidget(TextLabel::paragraph(category.subtitle, TextLevel::bodyMedium, TextTone::muted, this));
    QList<QWidget*> rows;
    for (const HelpArticle& article : HelpCatalog::articlesIn(category.id)) {
        auto* tile = new AppListTile(article.title, AppListTileVariant::Standard);
        tile->setObjectName(QStringLiteral("helpArticle-") + article.id);
        tile->setLeadingIcon(AppIconGlyph::Document);
        tile->setInteractive(true);
        // Each row holds its own copy of the callback and of the article, since the parameter and
        // the list end with the constructor.
        connect(tile, &AppListTile::clicked, this, [openArticle, article] { openArticle(article); });
        rows << tile;
    }
    column()->addWidget(settingsCard(QString(), rows, this));
    column()->addStretch(1);
}

HelpArticleView::HelpArticleView(const HelpArticle& article, std::function<void()> onBack, QWidget* parent)
    : SettingsFrame(QString(), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("helpArticleView"));
    const std::optional<HelpCategory> category = HelpCatalog::categoryOf(article.id);
    // The title is set here, after the lookup, which is why the base class was given an empty one.
    // An article unknown to the catalogue gets the general title "Article".
    setTitle(category ? category->title : QStringLiteral("Article"));
    auto* title = TextLabel::paragraph(article.title, TextLevel::headlineSmall, TextTone::standard, this);
    title->setObjectName(QStringLiteral("helpArticleTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column()->addWidget(title);
    auto* body = new QTextBrowser(this);
    body->setObjectName(QStringLiteral("helpArticleBody"));
    body->setFrameShape(QFrame::NoFrame);
    // Read as the page's text, not as a field to type in.
    body->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; }"));
    body->viewport()->setAutoFillBackground(false);
    // Keeps the browser from following a link by itself and replacing the article with its target.
    body->setOpenLinks(false);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextDocument* document = body->document();
    document->setDocumentMargin(0);
    // Set as plain text, so characters such as < or & in an article appear as written. It has to
    // come before the line spacing, which is applied to the paragraphs present at that time.
    document->setPlainText(article.body);
    QTextCursor cursor(document);
    // A block format reaches only the paragraphs under the cursor, so the whole document is
    // selected first. 150 is a percentage: one and a half times the normal line height. Merging
    // leaves the other paragraph settings as they are.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spacing);
    body->setMinimumHeight(240);
    // The stretch factor lets the text take the height left in the column, with 240 as its lower
    // limit.
    column()->addWidget(body, 1);
}

} // namespace korvane

#include "moc_help_pages.cpp"
