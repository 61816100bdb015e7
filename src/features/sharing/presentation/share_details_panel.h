#pragma once

#include "features/sharing/application/public_folder_state.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace korvane {

// "5 (2 dossiers, 3 fichiers)": the whole listing, whatever the search shows.
QString shareDetailsElementsText(const QList<PublicFolderEntry>& entries);

// The facts about a shared folder beside its listing: the link's name, its kind and the
// count of the folder shown.
class ShareDetailsPanel : public QWidget {
    Q_OBJECT
public:
    ShareDetailsPanel(const PublicFolderReady& ready, std::function<void()> onClose, QWidget* parent = nullptr);

    void show(const PublicFolderReady& ready);

private:
    QLabel* m_name;
    QLabel* m_elements;
};

} // namespace korvane
