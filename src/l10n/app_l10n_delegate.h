#pragma once

#include <QString>

namespace korvane {

class AppL10n;

// Loads the catalogue for the view layer; the catalogues are built in, so loading
// completes at once and never needs to be repeated.
class AppL10nDelegate {
public:
    bool isSupported(const QString& localeCode) const;
    const AppL10n& load(const QString& localeCode) const;
    bool shouldReload(const AppL10nDelegate& old) const;
};

} // namespace korvane
