#pragma once

#include <QString>

namespace korvane {

// Whether a server item's name can exist in a Windows folder. The mirror applies the
// Windows rules on every system, so a folder synced here can be synced there too, and
// so that no server name can climb out of its folder or name a device.
//   LocalNameSafety::isIllegalName("con.txt") == true
//   LocalNameSafety::isIllegalName("CONSOLE") == false
class LocalNameSafety {
public:
    static bool isIllegalName(const QString& name);
    // Whether this machine's file system refuses the path as too long: its last name
    // above NAME_MAX bytes or the whole of it above PATH_MAX, once encoded for the disk.
    //   LocalNameSafety::isTooLongForDisk("/sync/" + QString(300, 'a')) == true
    static bool isTooLongForDisk(const QString& path);
};

} // namespace korvane
