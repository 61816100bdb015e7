/*
 * Builds the product page once, in the constructor, from the texts, the version lookup and the
 * callbacks it receives. The version text is read a single time and serves both the version tile
 * and the licences page. Legal links and the support mail go through the injected opener, where a
 * false result or a standard exception turns into a snackbar instead of leaving the page. The
 * licences take another path: they are pushed on the settings navigator that holds this page.
 */
#include "features/settings/presentation/about_page.h"

#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/text_label.h"
#include "design_system/toast/app_snackbar.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/settings/application/settings_log.h"
#include "features/settings/domain/support_mail.h"
#include "features/settings/presentation/licences_page.h"
#include "features/settings/presentation/settings_navigator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QVBoxLayout>
#include <exception>

namespace korvane {

namespace {

AppListTile* aboutValueTile(const QString& key, const QString& title, const QString& value)
{
    auto* tile = new AppListTile(title, AppListTileVariant::WithSubtitle);
    tile->setObjectName(key);
    tile->setSubtitle(value);
    return tile;
}

QWidget* aboutBrandHero(const QString& tagline)
{
    auto* hero = new QWidget;
    hero->setObjectName(QStringLiteral("brandHero"));
    auto* layout = new QVBoxLayout(hero);
    layout->setContentsMargins(0, 16, 0, 8);
    layout->setSpacing(8);
    auto* logo = new QLabel(hero);
    logo->setObjectName(QStringLiteral("brandLogo"));
    // The fixed size keeps the logo's place in the column even when no picture can be loaded.
    logo->setFixedSize(80, 80);
    // The product's logo, as the sign-in page shows it, at the screen's density.
    const QPixmap picture = brand::logo();
    if (!picture.isNull()) {
        // The picture is scaled in device pixels and then tagged with the ratio, so it still
        // measures at most 80 by 80 in layout units. With a ratio of 2 it is scaled to fit 160 by
        // 160 pixels and drawn at 80 by 80. Without the tag it would be twice too large for the
        // label and get cropped.
        const qreal ratio = logo->devicePixelRatioF();
        QPixmap scaled = picture.scaled(QSize(80, 80) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        logo->setPixmap(scaled);
    }
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(new TextLabel(QStringLiteral("Korvane"), TextLevel::displaySmall, TextTone::standard, hero), 0,
        Qt::AlignHCenter);
    auto* line = new TextLabel(tagline, TextLevel::bodyLarge, TextTone::muted, hero);
    line->setObjectName(QStringLiteral("brandTagline"));
    layout->addWidget(line, 0, Qt::AlignHCenter);
    return hero;
}

} // namespace

// A missing lookup and a failing one both end as an empty text, so callers need no error path of
// their own. Only exceptions derived from std::exception are caught; another type would pass
// through to the constructor.
QString AboutPage::versionText(const InstalledVersionLookup& version)
{
    if (!version)
        return {};
    try {
        const InstalledVersion installed = version();
        // The two-argument form of arg() replaces both markers in one pass, so a percent sign
        // inside the version cannot be taken for a marker.
        return QStringLiteral("v%1+%2").arg(installed.version, installed.buildNumber);
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "version de l'application illisible :" << error.what();
        return {};
    }
}

// The parameters are moved into the members, so the body has to read m_texts and m_openUrl, not
// texts and openUrl. The check is the exception: it stays in its parameter until the update card
// takes it.
AboutPage::AboutPage(ProductTexts texts, InstalledVersionLookup version, UpdateCard::Check check,
    std::function<void()> onBack, UrlOpener openUrl, QWidget* parent)
    : SettingsFrame(QStringLiteral("À propos"), std::move(onBack), parent)
    , m_texts(std::move(texts))
    , m_openUrl(std::move(openUrl))
    , m_version(versionText(version))
{
    setObjectName(QStringLiteral("aboutPage"));
    column()->addWidget(aboutBrandHero(m_texts.tagline));

    column()->addWidget(settingsCard(QString(),
        { aboutValueTile(QStringLiteral("aboutVersion"), QStringLiteral("Version"), m_version),
            aboutValueTile(QStringLiteral("aboutPackage"), QStringLiteral("Identifiant de paquet"),
                QCoreApplication::applicationName()) },
        this));

    // The check is tested before it is moved away. The opener is passed without a move because the
    // page's own links still call it later.
    if (check)
        column()->addWidget(new UpdateCard(std::move(check), m_openUrl, this));

    const QString opensOn = QStringLiteral("Ouvre la page sur ") + m_texts.websiteDomain;
    AppListTile* terms = settingsLinkTile(QStringLiteral("Conditions d'utilisation"), opensOn, AppIconGlyph::OpenInNew);
    terms->setObjectName(QStringLiteral("aboutTerms"));
    AppListTile* privacy
        = settingsLinkTile(QStringLiteral("Politique de confidentialité"), opensOn, AppIconGlyph::OpenInNew);
    privacy->setObjectName(QStringLiteral("aboutPrivacy"));
    AppListTile* licences = settingsLinkTile(QStringLiteral("Licences open source"),
        QStringLiteral("Attributions des bibliothèques utilisées"), AppIconGlyph::Document);
    licences->setObjectName(QStringLiteral("aboutLicences"));
    column()->addWidget(settingsCard(QStringLiteral("Documents légaux"), { terms, privacy, licences }, this));
    // The address is read from m_texts at the click, and the connection ends with the page because
    // the page is its context object.
    connect(terms, &AppListTile::clicked, this, [this] { openExternal(m_texts.termsUrl); });
    connect(privacy, &AppListTile::clicked, this, [this] { openExternal(m_texts.privacyUrl); });
    connect(licences, &AppListTile::clicked, this, &AboutPage::showLicenses);

    auto* publisher = new QWidget;
    auto* publisherColumn = new QVBoxLayout(publisher);
    publisherColumn->setContentsMargins(16, 4, 16, 8);
    publisherColumn->setSpacing(2);
    auto* name = new TextLabel(m_texts.publisherName, TextLevel::titleMedium, TextTone::standard, publisher);
    // font() hands out a copy, so the bold version has to be set back on the label to show.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    publisherColumn->addWidget(name);
    publisherColumn->addWidget(new TextLabel(m_texts.publisherLocation, TextLevel::bodyMedium, TextTone::muted, publisher));
    publisherColumn->addWidget(
        TextLabel::paragraph(m_texts.legalNotice, TextLevel::bodySmall, TextTone::muted, publisher));
    AppListTile* contact = settingsLinkTile(QStringLiteral("Contacter le support"), m_texts.supportAddress, AppIconGlyph::Mail);
    contact->setObjectName(QStringLiteral("aboutContactSupport"));
    connect(contact, &AppListTile::clicked, this, &AboutPage::openMailto);
    column()->addWidget(settingsCard(QStringLiteral("Éditeur"), { publisher, new Divider, contact }, this));
    column()->addStretch(1);
}

// Two failures are told apart: an opener that returns false gives the browser message, while an
// exception is logged with the address and gives a more general one.
void AboutPage::openExternal(const QUrl& url)
{
    try {
        if (!m_openUrl(url))
            AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir le navigateur. Vérifiez votre connexion."));
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Echec ouverture lien externe" << url.toString() << error.what();
        AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir le lien."));
    }
}

void AboutPage::openMailto()
{
    // No body is passed, so the message opens with its subject filled in and its text left to the
    // user.
    const QUrl address = supportMailto(m_texts.supportAddress, QStringLiteral("Support Korvane Mobile"));
    try {
        if (!m_openUrl(address)) {
            // Both warnings name the support address, so the user can still write by other means.
            AppSnackbar::warning(this,
                QStringLiteral("Aucune application e-mail configurée. Contactez %1.").arg(m_texts.supportAddress));
        }
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Echec ouverture du client e-mail de support" << error.what();
        AppSnackbar::warning(this, QStringLiteral("Contactez %1.").arg(m_texts.supportAddress));
    }
}

// The navigator is looked up before the page is created, so nothing is allocated when there is no
// stack to put it on.
void AboutPage::showLicenses()
{
    SettingsNavigator* navigator = SettingsNavigator::of(this);
    if (!navigator)
        return;
    // The way back captures the navigator, not this page, and takes the licences page off the
    // stack again. The version may be empty here if it could not be read.
    navigator->push(new LicencesPage(m_version, [navigator] { navigator->pop(); }));
}

} // namespace korvane

#include "moc_about_page.cpp"
