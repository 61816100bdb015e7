/*
 * Chooses the label a session is shown under, going from the most specific source to the least:
 * the device name, then the user agent, then a fixed text.
 */
#include "features/security/domain/active_session.h"

#include "services/network/user_agent.h"

#include <array>

namespace korvane {

namespace {

struct UserAgentLabel {
    QLatin1String token;
    QLatin1String label;
};

// The first token found decides, so a new entry belongs before any entry whose token its agents
// also contain.
QString labelFromUserAgent(const QString& userAgent)
{
    // Tested in this order: Edge and Opera also name Chrome, and Chrome names Safari.
    static const std::array<UserAgentLabel, 7> labels { {
        { QLatin1String("Edg/"), QLatin1String("Microsoft Edge") },
        { QLatin1String("OPR/"), QLatin1String("Opera") },
        { QLatin1String("Firefox"), QLatin1String("Mozilla Firefox") },
        { QLatin1String("Chrome"), QLatin1String("Google Chrome") },
        { QLatin1String("Safari"), QLatin1String("Safari") },
        { QLatin1String(UserAgent::productToken), QLatin1String("Application Korvane") },
        { QLatin1String("okhttp"), QLatin1String("Application Android") },
    } };
    for (const UserAgentLabel& entry : labels) {
        if (userAgent.contains(entry.token, Qt::CaseSensitive))
            return entry.label;
    }
    // Exactly 60 characters stay whole; 61 become the first 57 plus three dots, which makes 60
    // again.
    if (userAgent.size() > 60)
        return userAgent.left(57) + QStringLiteral("...");
    return userAgent;
}

} // namespace

QString ActiveSession::displayDevice() const
{
    // A missing name and one made of blanks are treated alike, and both fall through to the user
    // agent.
    const QString named = device.value_or(QString()).trimmed();
    if (!named.isEmpty())
        return named;
    const QString agent = userAgent.value_or(QString()).trimmed();
    if (agent.isEmpty())
        return QStringLiteral("Appareil inconnu");
    return labelFromUserAgent(agent);
}

} // namespace korvane
