#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace korvane {

// A mailto: address whose subject and body are percent-encoded as UTF-8 component by
// component (a space as %20, a line break as %0A, and &, ?, #, + encoded), so that no
// typed text can end the subject early or add a recipient.
QUrl supportMailto(const QString& address, const QString& subject, const std::optional<QString>& body = std::nullopt);

} // namespace korvane
