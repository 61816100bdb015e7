#pragma once

#include <QString>

class QWidget;

namespace korvane {

// How a screen opens a file from its copy on this device, by item id, telling the
// user on the screen (context) when there is none or it cannot be opened.
class CachedCopyOpener {
public:
    virtual ~CachedCopyOpener() = default;
    virtual void openCachedById(QWidget* context, const QString& displayName, const QString& itemId) = 0;
};

} // namespace korvane
