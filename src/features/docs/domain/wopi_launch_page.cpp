/*
 * Builds the small HTML pages that take a browser to the editor, either by posting the access
 * token into a frame or by a plain redirect. Both put values into double-quoted attributes, so
 * each value goes through escapeHtml() first.
 */
#include "features/docs/domain/wopi_launch_page.h"

#include <QStringList>

namespace korvane {

QString escapeHtml(const QString& text)
{
    QString escaped = text;
    // The ampersand has to come first: replaced after the others, it would turn the "&lt;" made
    // from "<" into "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return escaped;
}

QString buildWopiFormPostHtml(const QString& accessToken, qint64 accessTokenTtl, const QUrl& editorUrl)
{
    // Percent-encoding comes first, then HTML escaping: a query "?a=1&b=2" is written as
    // "?a=1&amp;b=2", which the browser reads back as the original.
    const QString action = escapeHtml(editorUrl.toString(QUrl::FullyEncoded));
    const QString token = escapeHtml(accessToken);
    const QString ttl = escapeHtml(QString::number(accessTokenTtl));
    // The order of the lines matters. The frame named as the form's target stands before the form,
    // and the script comes after both, so that the form exists when it is submitted. Each arg()
    // fills its own line before the join, so a "%1" inside a token is left as it is.
    const QStringList lines {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"fr\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<title>Korvane — ouverture de l'éditeur…</title>"),
        QStringLiteral("<style>"),
        QStringLiteral("html,body{margin:0;height:100%;overflow:hidden;background:#fff}"),
        QStringLiteral("iframe#editor{position:fixed;inset:0;width:100%;height:100%;border:0}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<iframe id=\"editor\" name=\"editorframe\"></iframe>"),
        QStringLiteral("<form method=\"POST\" action=\"%1\" target=\"editorframe\">").arg(action),
        QStringLiteral("<input type=\"hidden\" name=\"access_token\" value=\"%1\">").arg(token),
        QStringLiteral("<input type=\"hidden\" name=\"access_token_ttl\" value=\"%1\">").arg(ttl),
        QStringLiteral("</form>"),
        QStringLiteral("<script>document.forms[0].submit();</script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Carries no token, only the address. The zero-second refresh leaves at once, and the referrer
// policy keeps this page's own address from being sent to the editor.
QString buildEditorRedirectHtml(const QUrl& editorUrl)
{
    const QString target = escapeHtml(editorUrl.toString(QUrl::FullyEncoded));
    const QStringList lines {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"fr\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<meta name=\"referrer\" content=\"no-referrer\">"),
        QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\">").arg(target),
        QStringLiteral("<title>Korvane — ouverture de l'éditeur…</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body></body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace korvane
