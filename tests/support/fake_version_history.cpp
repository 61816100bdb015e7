/*
 * Keeps a list of versions per item in memory and serves it over HTTP for one drive. Versions are
 * only appended, so a version's number is its position plus one and the current version is the
 * length of the list. Recording methods change the lists, and the two GET handlers read them at
 * request time, so later changes show up without serving again.
 */
#include "support/fake_version_history.h"

#include "support/fake_content.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvane::test {

namespace {

const QDateTime kFirstVersionTime = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

FakeResponse unknownVersion()
{
    return FakeResponse::error(404, QStringLiteral("Version introuvable"), QStringLiteral("NOT_FOUND"));
}

} // namespace

FakeVersionHistory::FakeVersionHistory(QString driveId)
    : m_driveId(std::move(driveId))
{
}

// Starting an item again replaces its whole history with a single version. A negative size means
// the length of the content, and an invalid time falls back to kFirstVersionTime.
void FakeVersionHistory::start(const QString& itemId, const QByteArray& content, qint64 size, const QDateTime& at)
{
    m_versions.insert(itemId,
        { Version { content, size < 0 ? qint64(content.size()) : size, at.isValid() ? at : kFirstVersionTime } });
}

// Returns the new length of the list, which is the number of the version just added: 2 after one
// start or for an item never started.
qint64 FakeVersionHistory::replace(const QString& itemId, const QByteArray& content, const QDateTime& at)
{
    QList<Version>& versions = m_versions[itemId];
    // Without a recorded start the replaced bytes are unknown, but they were version 1.
    if (versions.isEmpty())
        versions.append(Version { {}, 0, kFirstVersionTime });
    // Without a given time each version is dated one minute after the one before, so times rise
    // with the numbers: a default start at 09:30 is followed by 09:31.
    const QDateTime when = at.isValid() ? at : versions.last().createdAt.addSecs(60);
    versions.append(Version { content, qint64(content.size()), when });
    return versions.size();
}

qint64 FakeVersionHistory::currentVersion(const QString& itemId) const
{
    // value() gives an empty list for an unknown item and does not insert it, hence 0.
    return m_versions.value(itemId).size();
}

void FakeVersionHistory::forget(const QString& itemId)
{
    m_versions.remove(itemId);
}

void FakeVersionHistory::serve(FakeService& service) const
{
    // Read when a request comes: the history must outlive the service's use of it.
    const FakeVersionHistory* history = this;
    const QString item = QStringLiteral("/api/v1/drives/%1/items/:itemId").arg(m_driveId);
    service.on("GET", item + QStringLiteral("/versions"),
        [history](const RecordedRequest& request) { return history->list(request); });
    service.on("GET", item + QStringLiteral("/versions/:versionNumber/content"),
        [history](const RecordedRequest& request) { return history->content(request); });
}

FakeResponse FakeVersionHistory::list(const RecordedRequest& request) const
{
    const auto it = m_versions.constFind(request.params.value(QStringLiteral("itemId")));
    if (it == m_versions.constEnd())
        return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND"));
    const QString asked = request.queryItem(QStringLiteral("size"));
    // No size asks for all versions. A negative or non-numeric size becomes 0 and lists nothing.
    const qsizetype size = asked.isEmpty() ? it->size() : qMax(0, asked.toInt());
    QJsonArray listed;
    // Walks from the newest version down: with 3 versions and size 2 it lists 3 and then 2. The
    // number n is one above the list index.
    for (qsizetype n = it->size(); n >= 1 && listed.size() < size; --n) {
        const Version& version = it->at(n - 1);
        QJsonObject json { { QStringLiteral("versionNumber"), qint64(n) }, { QStringLiteral("size"), version.size },
            { QStringLiteral("createdAt"), version.createdAt.toString(Qt::ISODateWithMs) } };
        // A version whose bytes a test did not give has no hash to show.
        if (version.content.size() == version.size)
            json.insert(QStringLiteral("contentHash"), sha256Hex(version.content));
        listed.append(json);
    }
    return FakeResponse::data(listed);
}

FakeResponse FakeVersionHistory::content(const RecordedRequest& request) const
{
    const auto it = m_versions.constFind(request.params.value(QStringLiteral("itemId")));
    bool isNumber = false;
    const qint64 number = request.params.value(QStringLiteral("versionNumber")).toLongLong(&isNumber);
    // The end check must stay first, since it->size() may not be read through an end iterator.
    // Numbers run from 1 to the length of the list, so 0 is refused like any other unknown
    // version.
    if (it == m_versions.constEnd() || !isNumber || number < 1 || number > it->size())
        return unknownVersion();
    return FakeResponse::raw(200, it->at(number - 1).content, "application/octet-stream");
}

} // namespace korvane::test
