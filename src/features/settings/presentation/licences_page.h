#pragma once

#include "features/settings/presentation/settings_frame.h"

namespace korvane {

struct LibraryLicence {
    QString name;
    QString licence;
    QString use;
};

// The libraries the application is built with and the licence of each.
class LicencesPage : public SettingsFrame {
    Q_OBJECT
public:
    LicencesPage(const QString& versionText, std::function<void()> onBack, QWidget* parent = nullptr);

    static const QList<LibraryLicence>& libraries();
};

} // namespace korvane
