#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <initializer_list>

// Where a transfer may go and where a redirect may take it: one rule for both of the
// client's paths, Qt's replies and the content transfer's module (which links none of
// the client's code, hence all inline).
namespace korvane::detail {

// The header a public link's session token travels in.
inline constexpr char kPublicSessionTokenHeader[] = "X-Public-Session-Token";

// A header that says who is asking. A redirect keeps the request's headers, so a request
// carrying one never follows a redirect to another server.
inline bool isCredentialHeader(const QByteArray& name)
{
    for (const char* credential : { "Authorization", "Proxy-Authorization", "Cookie", kPublicSessionTokenHeader }) {
        if (name.compare(credential, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

inline bool carriesCredentials(const QList<QByteArray>& headerNames)
{
    for (const QByteArray& name : headerNames) {
        if (isCredentialHeader(name))
            return true;
    }
    return false;
}

inline bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

// HTTPS, and plain HTTP only where the client is configured for it (a base URL in plain
// HTTP, as in development and tests; a deployable build's is HTTPS). Nothing else: a
// "file:" address would read a file of this machine into the transfer.
inline bool transferSchemeAllowed(const QUrl& url, bool plainHttpAllowed)
{
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        || (plainHttpAllowed && scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

// Whether a redirect from `from` to `to` is followed: never to a scheme the transfer may
// not use, never out of HTTPS, and never to another origin while credentials ride along.
inline bool redirectAllowed(const QUrl& from, const QUrl& to, bool withCredentials, bool plainHttpAllowed)
{
    if (!to.isValid() || !transferSchemeAllowed(to, plainHttpAllowed))
        return false;
    const bool leavesTls = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return !leavesTls && (!withCredentials || sameOrigin(from, to));
}

} // namespace korvane::detail
