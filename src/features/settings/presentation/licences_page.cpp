/*
 * Fills one settings page from a fixed table of libraries: the constructor turns the entries into
 * tiles and stacks them in a single card under the application's version. Nothing on the page
 * changes after construction, so it listens to no holder and has no redraw.
 */
#include "features/settings/presentation/licences_page.h"

#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/text_label.h"

#include <QVBoxLayout>
#include <QtGlobal>

namespace korvane {

const QList<LibraryLicence>& LicencesPage::libraries()
{
    // Built on the first call and shared from then on, so the returned reference stays valid while
    // the program runs. qVersion() gives the Qt version loaded at run time, which can differ from
    // the one compiled against.
    static const QList<LibraryLicence> list {
        { QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), QStringLiteral("LGPL-3.0"),
            QStringLiteral("Interface, réseau, images") },
        { QStringLiteral("QCoro"), QStringLiteral("MIT"), QStringLiteral("Tâches asynchrones") },
        { QStringLiteral("SQLite"), QStringLiteral("Domaine public"), QStringLiteral("Base locale") },
        { QStringLiteral("OpenSSL 3"), QStringLiteral("Apache-2.0"), QStringLiteral("Empreintes, clés, aléa") },
        { QStringLiteral("QtKeychain"), QStringLiteral("BSD-3-Clause"), QStringLiteral("Coffre des identifiants") },
        { QStringLiteral("nlohmann/json"), QStringLiteral("MIT"), QStringLiteral("Fichiers de correspondance") },
        { QStringLiteral("libarchive"), QStringLiteral("BSD-2-Clause"), QStringLiteral("Archives ZIP et TAR") },
    };
    return list;
}

LicencesPage::LicencesPage(const QString& versionText, std::function<void()> onBack, QWidget* parent)
    : SettingsFrame(QStringLiteral("Licences open source"), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("licencesPage"));
    column()->addWidget(new TextLabel(QStringLiteral("Korvane %1").arg(versionText), TextLevel::titleMedium,
        TextTone::standard, this));
    QList<QWidget*> rows;
    for (const LibraryLicence& library : libraries()) {
        // No parent is given: adding the tile to the card's layout in settingsCard settles its
        // owner.
        auto* tile = new AppListTile(library.name, AppListTileVariant::WithSubtitle);
        tile->setSubtitle(library.licence + QStringLiteral(" · ") + library.use);
        rows << tile;
    }
    column()->addWidget(settingsCard(QString(), rows, this));
    column()->addStretch(1);
}

} // namespace korvane

#include "moc_licences_page.cpp"
