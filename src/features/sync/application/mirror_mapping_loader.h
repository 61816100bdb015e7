#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class LocalMirrorJournalStore;
class MappingStore;
class MirrorJournalQueue;
struct MirrorState;

// Fills the mirror's mapping when it takes a drive: from the drive's mapping file (whose
// entries the journal takes over), then from the journal, with the version each file was
// last in step with. Records that lie outside the drive's folder are dropped from both
// and handed on.
class MirrorMappingLoader {
public:
    struct Context {
        MirrorState& state;
        MirrorJournalQueue& journalQueue;
        LocalMirrorJournalStore& journal;
        std::function<bool(const QString& path)> insideSyncFolder;
        // Paths of the drive's records that lie outside its folder.
        std::function<void(const QStringList& paths)> foundOutside;
        std::function<void()> saveMapping;
    };
    // Whether the mirror still wants what is read; asked after every step that waits.
    using StillWanted = std::function<bool()>;

    explicit MirrorMappingLoader(Context context);

    QCoro::Task<> loadFile(QString driveId, MappingStore& store);
    QCoro::Task<> fillFromJournal(QString driveId, StillWanted stillWanted);
    // The rows the last fillFromJournal read for its drive; none when it could not read.
    std::optional<int> journalRowsRead() const { return m_journalRows; }

private:
    std::optional<int> m_journalRows;
    Context m_context;
};

} // namespace korvane
