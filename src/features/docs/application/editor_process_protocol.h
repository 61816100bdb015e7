#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace korvane {

// What the application tells the editor's process on its standard input, as the first
// line: never on its command line, which every user of the machine can read, since the
// address may carry the access token.
struct EditorWindowRequest {
    QString title;
    QUrl url;
    QStringList allowedEditorDomains;
};

// One line of JSON, ended by a line feed.
QByteArray encodeEditorWindowRequest(const EditorWindowRequest& request);
// None unless the line is such an object with a title and an absolute address.
std::optional<EditorWindowRequest> decodeEditorWindowRequest(const QByteArray& line);

// The process's line on its standard output once its window is on screen.
inline constexpr char kEditorWindowShownLine[] = "shown\n";
// The process's lines as its window becomes the one the user works in, and stops being
// it: the application tells a return from its own editor from a return from another
// application by them.
inline constexpr char kEditorWindowActiveLine[] = "active\n";
inline constexpr char kEditorWindowInactiveLine[] = "inactive\n";
// The application's line that closes the window; the end of the input closes it too, so
// the window never outlives the application.
inline constexpr char kEditorWindowCloseLine[] = "close\n";

} // namespace korvane
