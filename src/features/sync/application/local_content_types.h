#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The content type sent with a content update, by the file's extension; none for an
// extension the table does not know.
std::optional<QString> localContentTypeFor(const QString& path);

} // namespace korvane
