#pragma once

#include <QString>
#include <QUrl>

namespace korvane {

// Text made safe inside an HTML element or a double- or single-quoted attribute: "&"
// first, then "<", ">", the double quote and the apostrophe.
QString escapeHtml(const QString& text);

// The one-shot launch page: it posts the token and its lifetime to the editor's URL into
// a full-window frame, so the editor receives a real POST with its body and this page as
// its parent window. Every value is escaped.
QString buildWopiFormPostHtml(const QString& accessToken, qint64 accessTokenTtl, const QUrl& editorUrl);

// A one-shot page that sends the browser on to an address that carries the token, so
// that the address itself never has to be handed to the browser on its command line.
// It sends no referrer along.
QString buildEditorRedirectHtml(const QUrl& editorUrl);

} // namespace korvane
