#pragma once

#include <QObject>

namespace korvane {

// The number of unresolved sync conflicts, as the context rail shows it. The conflicts
// subsystem provides one; without it the rail shows no count.
class ConflictCountSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int conflictCount() const = 0;

Q_SIGNALS:
    void conflictCountChanged(int count);
};

} // namespace korvane
