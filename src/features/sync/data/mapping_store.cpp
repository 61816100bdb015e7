/*
 * Keeps one drive's path-to-item map in a JSON file and reads it back. Saving goes through a
 * pending snapshot: scheduleSave() stores it and restarts a single-shot timer, and write(), run by
 * that timer or directly by flush() and dispose(), encodes it with the folder identity held at
 * that moment. Loading puts entries into the map in batches during parsing and checks the drive id
 * afterwards, so a file that turns out wrong costs the entries already collected. load() also
 * resets the identity in memory, so one set beforehand does not survive it.
 */
#include "features/sync/data/mapping_store.h"

#include "core/local_sync/mapping_file_reader.h"
#include "features/sync/data/durable_store_file.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/sync_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <span>
#include <utility>
#include <vector>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <string>

namespace korvane {

namespace {

QByteArray encodeMappingFile(
    const QString& driveId, const PathItemMap& entries, const std::optional<SyncFolderIdentity>& folder)
{
    nlohmann::ordered_json mappings = nlohmann::ordered_json::object();
    // Added at the end without the look-up among the names before, which the ordered
    // object's operator[] makes: the paths are the map's keys, each once.
    auto& members = mappings.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(std::size_t(entries.size()));
    for (const auto& [path, itemId] : entries.entries())
        members.Container::emplace_back(path.toStdString(), itemId.toStdString());
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["version"] = 1;
    document["driveId"] = driveId.toStdString();
    // Moved only once filled: members refers to the object inside mappings and must not be used
    // after this.
    document["mappings"] = std::move(mappings);
    if (folder) {
        nlohmann::ordered_json identity = nlohmann::ordered_json::object();
        identity["device"] = folder->device;
        identity["inode"] = folder->inode;
        identity["generation"] = folder->generation;
        identity["birth"] = folder->birth;
        document["syncFolder"] = std::move(identity);
    }
    return QByteArray::fromStdString(document.dump());
}

// All four numbers or nothing: a missing one, or one such as -1 or 1.5 that is not an unsigned
// integer, gives no identity while the entries stay valid. Malformed text makes parse() throw
// instead, which load() answers with an empty map.
std::optional<SyncFolderIdentity> decodeFolderIdentity(const MappingFileOutline& text)
{
    const auto found = text.members.constFind(QStringLiteral("syncFolder"));
    if (found == text.members.constEnd())
        return std::nullopt;
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(found->constBegin(), found->constEnd());
    const auto* folder = &parsed;
    if (!folder->is_object())
        return std::nullopt;
    quint64 values[4] = {};
    const char* const names[4] = { "device", "inode", "generation", "birth" };
    for (int i = 0; i < 4; ++i) {
        const auto value = folder->find(names[i]);
        if (value == folder->end() || !value->is_number_unsigned())
            return std::nullopt;
        values[i] = value->get<quint64>();
    }
    // Passed by position, so the order of names above must follow the order of
    // SyncFolderIdentity's fields.
    return SyncFolderIdentity { values[0], values[1], values[2], values[3] };
}

// Entries read from the file, kept a few at a time in one block of text and then set in
// the map together, so that their look-ups wait on memory together.
class MappingBatch {
public:
    explicit MappingBatch(PathItemMap& map)
        : m_map(map)
    {
    }
    // Path and id are appended back to back and remembered by offset, since growing m_text may
    // move it and would leave pointers dangling. With an empty batch, "a/b" and "X1" give start 0
    // and lengths 3 and 2, and the next entry starts at 5. The 64th entry empties the batch; the
    // caller must flush the rest, so 130 entries leave 2 for that last call.
    void add(QStringView path, QStringView itemId)
    {
        m_places.push_back({ m_text.size(), std::size_t(path.size()), std::size_t(itemId.size()) });
        m_text.insert(m_text.end(), path.utf16(), path.utf16() + path.size());
        m_text.insert(m_text.end(), itemId.utf16(), itemId.utf16() + itemId.size());
        if (m_places.size() == kEntries)
            flush();
    }
    void flush()
    {
        std::vector<std::pair<QStringView, QStringView>> entries;
        entries.reserve(m_places.size());
        for (const Place& place : m_places) {
            const char16_t* path = m_text.data() + place.start;
            entries.emplace_back(QStringView(path, qsizetype(place.pathLength)),
                QStringView(path + place.pathLength, qsizetype(place.itemLength)));
        }
        // The views point into m_text, so the text is dropped only after the map has taken them
        // in.
        m_map.setAll(entries);
        drop();
    }
    void drop()
    {
        m_places.clear();
        m_text.clear();
    }

private:
    static constexpr std::size_t kEntries = 64;
    struct Place {
        std::size_t start;
        std::size_t pathLength;
        std::size_t itemLength;
    };
    PathItemMap& m_map;
    std::vector<Place> m_places;
    std::vector<char16_t> m_text;
};

} // namespace

// m_usable is computed from the member, as the parameter has been moved from by then; m_driveId
// must therefore stay declared before m_usable.
MappingStore::MappingStore(QString directory, QString driveId, std::chrono::milliseconds saveDelay, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_driveId(std::move(driveId))
    // The drive id comes from the service and becomes part of a file name.
    , m_usable(!LocalNameSafety::isIllegalName(m_driveId))
{
    if (!m_usable)
        qCWarning(lcLocalSync) << "identifiant de drive inutilisable comme nom de fichier, mapping desactive";
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &MappingStore::write);
}

// Writes nothing: a snapshot still pending is lost with the store unless flush() or dispose() ran
// before.
MappingStore::~MappingStore() = default;

QString MappingStore::filePath() const
{
    return QDir(m_directory).filePath(filePrefix + m_driveId + fileSuffix);
}

PathItemMap MappingStore::load()
{
    m_folder.reset();
    PathItemMap entries;
    if (!m_usable)
        return entries;
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return entries;
    // Read in place from the page cache, not copied first.
    const uchar* mapped = file.map(0, file.size());
    // Fallback when mapping fails. bytes only points into the mapping or into copied, so file and
    // copied have to outlive the parsing.
    const QByteArray copied = mapped ? QByteArray() : file.readAll();
    const QByteArrayView bytes = mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(copied);
    try {
        // The paths go into the map as they are read, a few at a time.
        entries.reserve(bytes.size() / 80);
        MappingBatch batch(entries);
        const MappingFileVisitor into {
            .mapping = [&batch](QStringView path, QStringView itemId) { batch.add(path, itemId); },
            .restart = [&batch, &entries] {
                // Both places must be emptied: up to 63 entries may wait in the batch while
                // earlier groups are already in the map.
                batch.drop();
                entries.clear();
            },
        };
        const std::optional<MappingFileOutline> text = readMappingFile(bytes, into);
        // Brings in the last, incomplete group; it has to run before entries is returned.
        batch.flush();
        if (!text)
            throw std::runtime_error("not a JSON object");
        const auto driveId = text->members.constFind(QStringLiteral("driveId"));
        const nlohmann::ordered_json driveIdValue = driveId == text->members.constEnd()
            ? nlohmann::ordered_json()
            : nlohmann::ordered_json::parse(driveId->constBegin(), driveId->constEnd());
        // A missing driveId leaves a null value, which is no string, so such a file is ignored
        // like one of another drive.
        if (!driveIdValue.is_string() || QString::fromStdString(driveIdValue.get<std::string>()) != m_driveId) {
            qCInfo(lcLocalSync) << "fichier de mapping d'un autre drive ignore:" << filePath();
            return {};
        }
        if (!text->mappingsObject)
            return {};
        // Read last, so that the early returns above leave no identity behind for entries that
        // were refused.
        m_folder = decodeFolderIdentity(*text);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "fichier de mapping illisible:" << error.what();
        m_folder.reset();
        return {};
    }
    return entries;
}

void MappingStore::scheduleSave(const PathItemMap& entries)
{
    if (m_disposed)
        return;
    // Replaces a snapshot not yet written, and the start() below begins the delay anew: with 1000
    // ms, requests at 0 and 600 ms make one write at about 1600 ms, holding the second map.
    m_pending = entries;
    m_saveTimer.start();
}

void MappingStore::flush()
{
    m_saveTimer.stop();
    write();
}

void MappingStore::dispose()
{
    if (m_disposed)
        return;
    // Must come before m_disposed is set, since write() does nothing once it is.
    flush();
    m_disposed = true;
}

void MappingStore::write()
{
    if (m_disposed || !m_pending)
        return;
    // Taken out before the checks below, so each snapshot is tried once; after a failure, nothing
    // more is written until scheduleSave() brings another.
    const PathItemMap entries = std::move(*m_pending);
    m_pending.reset();
    if (!m_usable)
        return;
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcLocalSync) << "dossier des mappings non cree:" << m_directory;
        return;
    }
    const QString target = filePath();
    // m_folder is read here and not when the save was requested, so an identity set during the
    // delay is included. Setting one without a pending snapshot writes nothing by itself.
    if (!DurableStoreFile::replace(target, encodeMappingFile(m_driveId, entries, m_folder)))
        qCWarning(lcLocalSync) << "ecriture du fichier de mapping en echec:" << target;
}

} // namespace korvane

#include "moc_mapping_store.cpp"
