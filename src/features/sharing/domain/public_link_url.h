#pragma once

#include "features/sharing/domain/public_link.h"

#include <QSet>
#include <QString>

namespace korvane {

// The address a public link is given out with: the service's own when it is a public
// https address (never the document editor nor a local host), else the public-share
// site followed by "/share/" and the token.
class PublicLinkUrl {
public:
    PublicLinkUrl(QString publicShareBase, QSet<QString> editorHosts);

    QString forLink(const PublicLink& link) const;
    QString forToken(const QString& token) const;
    bool isShareable(const QString& url) const;

private:
    QString m_base;
    QSet<QString> m_editorHosts; // lower case
};

} // namespace korvane
