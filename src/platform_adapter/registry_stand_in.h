#pragma once

#include "platform_adapter/process_result.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvane {

// What reg.exe does for the current user's hive, on a machine without a registry: the
// values live in a JSON file of the application's own, so registering, querying and
// later removing them behave as on Windows. Commands and exit codes follow the tool:
//   add    KEY [/v NAME | /ve] [/t TYPE] [/d DATA] /f   0, or 1 on any error
//   delete KEY [/v NAME | /ve | /va] /f                  0, or 1 (also: key or value not there)
//   query  KEY [/v NAME | /ve]                           0, or 1 (also: key or value not there)
// Keys start with "HKCU" or "HKEY_CURRENT_USER"; other hives are refused. Names of keys
// and values ignore letter case, as in the registry. Types: REG_SZ, REG_EXPAND_SZ (kept
// as written, never expanded) and REG_DWORD ("0x" hexadecimal or decimal). Without
// "/f" an overwrite or a deletion is refused, since nobody can answer the prompt.
// Every argument is taken as given: the data after "/d" is one argument, whatever it
// holds ("C:\Sync\" followed by "/f" stays two arguments).
class RegistryStandIn {
public:
    explicit RegistryStandIn(QString filePath);
    // Writes what runHeld() changed.
    ~RegistryStandIn();
    RegistryStandIn(RegistryStandIn&&) noexcept;

    const QString& filePath() const { return m_filePath; }
    // Runs one reg.exe command line (without the program name) on the file: read, and
    // written again when it changes something.
    ProcessResult run(const QStringList& arguments) const;

    // Runs it on the values as this object holds them (read from the file when another
    // process wrote it since), the file written only by flush(): a registration of many
    // commands then writes the file once, not once a command.
    ProcessResult runHeld(const QStringList& arguments);
    bool hasHeldChanges() const;
    // False when the file cannot be written; the changes stay held.
    bool flush();

private:
    struct Held;
    QString m_filePath;
    std::unique_ptr<Held> m_held;
};

} // namespace korvane
