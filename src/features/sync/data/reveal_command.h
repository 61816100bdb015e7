#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// The program and arguments that show a path selected in the file manager.
struct RevealCommand {
    QString executable;
    QStringList arguments;

    bool operator==(const RevealCommand&) const = default;
};

} // namespace korvane
