#pragma once

#include "support/fake_service.h"
#include "sync/fake_mirror_tree.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace korvane::test {

// The item edits the mirror sends (folder creation, move or rename, deletion), applied
// to a FakeMirrorTree so that the next pull lists what the service would. Ids of new
// folders are "new-1", "new-2", ...; deleteStatus scripts the answer per item. A move
// onto a name taken in the target folder is refused with 409, as the service does.
class FakeDriveEdits {
public:
    FakeDriveEdits(FakeService& service, FakeMirrorTree& tree)
        : m_tree(tree)
    {
        service.on("POST", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/children"),
            [this](const RecordedRequest& request) {
                const QString id = QStringLiteral("new-%1").arg(++m_created);
                m_tree.addFolder(id, request.params.value(QStringLiteral("itemId")),
                    request.jsonObject().value(QStringLiteral("name")).toString());
                return FakeResponse::data(m_tree.itemJson(m_tree.node(id)), 201);
            });
        service.on(
            "PATCH", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"), [this](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                if (patchStatus != 200)
                    return FakeResponse::error(patchStatus, QStringLiteral("refuse"));
                if (patchesFailing > 0) {
                    --patchesFailing;
                    return FakeResponse::error(503, QStringLiteral("indisponible"));
                }
                const FakeMirrorTree::Node node = m_tree.node(id);
                const QJsonObject body = request.jsonObject();
                const QString parentId = body.value(QStringLiteral("parentId")).toString(node.parentId);
                const QString name = body.value(QStringLiteral("name")).toString(node.name);
                if (m_tree.nameTaken(parentId, name, id))
                    return FakeResponse::error(409, QStringLiteral("Nom deja pris"), QStringLiteral("NAME_CONFLICT"));
                m_tree.move(id, parentId, name);
                return FakeResponse::data(m_tree.itemJson(m_tree.node(id))).withDelay(patchDelayMs);
            });
        service.on(
            "DELETE", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"), [this](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                const int status = deleteStatus.value(id, 204);
                if (status >= 400)
                    return FakeResponse::error(status, QStringLiteral("refuse"));
                m_tree.remove(id);
                return FakeResponse::withStatus(204);
            });
    }

    int patchStatus = 200;
    // The next this many moves or renames are answered 503, as by a service that is
    // restarting.
    int patchesFailing = 0;
    // The answer to a move or rename comes this much later; the tree changes at once.
    int patchDelayMs = 0;
    QHash<QString, int> deleteStatus;

private:
    FakeMirrorTree& m_tree;
    int m_created = 0;
};

} // namespace korvane::test
