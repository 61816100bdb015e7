#pragma once

#include "features/sharing/domain/archive_listing.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace korvane {

// The files of a ZIP or TAR archive (by its name), with their sizes, read from the
// archive's headers only. The reading runs on a worker thread, within the listing's
// limits, while a spinner shows; leaving the viewer stops it.
class ArchiveViewer : public QWidget {
    Q_OBJECT
public:
    ArchiveViewer(const QByteArray& bytes, const QString& fileName, QWidget* parent = nullptr);
    ~ArchiveViewer() override;

    bool isListing() const { return m_listing; }

Q_SIGNALS:
    void listed();

private:
    void showListing(const std::optional<ArchiveListing>& listing);

    QString m_fileName;
    QVBoxLayout* m_layout;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    bool m_listing = true;
};

} // namespace korvane
