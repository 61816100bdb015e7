/*
 * Passes the view layer's requests to AppL10n; load throws for an unsupported language, so ask
 * isSupported first.
 */
#include "l10n/app_l10n_delegate.h"

#include "l10n/app_l10n.h"

namespace korvane {

bool AppL10nDelegate::isSupported(const QString& localeCode) const { return AppL10n::isSupported(localeCode); }

const AppL10n& AppL10nDelegate::load(const QString& localeCode) const { return AppL10n::lookup(localeCode); }

bool AppL10nDelegate::shouldReload(const AppL10nDelegate&) const { return false; }

} // namespace korvane
