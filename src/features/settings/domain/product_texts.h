#pragma once

#include <QString>
#include <QUrl>

namespace korvane {

// Texts the build supplies about the product and its publisher (settings of the build,
// not user data). The defaults are neutral placeholders for development builds.
struct ProductTexts {
    QString supportAddress = QStringLiteral("support@example.org");
    QString websiteDomain = QStringLiteral("example.org");
    QUrl termsUrl = QUrl(QStringLiteral("https://example.org/conditions"));
    QUrl privacyUrl = QUrl(QStringLiteral("https://example.org/confidentialite"));
    // The online help, opened in the browser by the navigation drawer's "Aide".
    QUrl helpUrl = QUrl(QStringLiteral("https://example.org/aide"));
    QString tagline = QStringLiteral("Vos fichiers, partout avec vous");
    QString publisherName = QStringLiteral("Éditeur de Korvane");
    QString publisherLocation = QStringLiteral("Ville, Pays");
    QString legalNotice = QStringLiteral("Mentions légales communiquées par l'éditeur.");
    // Where the support staff works, named in the help centre.
    QString supportCity = QStringLiteral("la ville de l'éditeur");
    // The production service's public address, shown in the settings footer.
    QString serviceAddress = QStringLiteral("api.example.org");
};

} // namespace korvane
