#pragma once

#include <QString>

namespace korvane {

// An enrolment awaiting its confirmation code. Its values are secrets: they are shown on
// the enrolment panel only and never logged.
struct MfaEnrollment {
    QString secret;
    QString otpauthUri;

    // The secret in groups of four characters separated by single blanks, the last
    // group holding what is left.
    QString groupedSecret() const;

    bool operator==(const MfaEnrollment&) const = default;
};

} // namespace korvane
