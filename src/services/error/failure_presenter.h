#pragma once

#include "services/error/error_presentation.h"

namespace korvane {

class AppL10n;
class Failure;

// Turns a failure into the texts a screen shows, in the catalogue's language.
class FailurePresenter {
public:
    explicit FailurePresenter(const AppL10n& l10n) : m_l10n(l10n) {}

    ErrorPresentation present(const Failure& failure) const;
    // The title alone.
    QString title(const Failure& failure) const;

    // The trimmed message when it is fit to show beside `title`: not empty, not the
    // title itself, at most 160 characters, free of the fragments that betray a
    // technical error text, and naming no request or API path.
    static std::optional<QString> detailFor(const QString& message, const QString& title);

private:
    std::optional<QString> actionLabel(const Failure& failure) const;

    const AppL10n& m_l10n;
};

} // namespace korvane
