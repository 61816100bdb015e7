#include "simulation/simulated_cloud_files.h"

namespace korvane::cloud_files {

// Bases are built in the order they are declared, so the journal and the scripted results exist
// before the parts that keep references to them, and the Win32 part before the Cloud Files part.
SimulatedCloudFiles::SimulatedCloudFiles()
    : SimulatedWin32Api(static_cast<CallJournal&>(*this), static_cast<ScriptedResults&>(*this))
    , SimulatedCloudFilesApi(static_cast<CallJournal&>(*this), static_cast<ScriptedResults&>(*this),
          static_cast<SimulatedWin32Api&>(*this))
{
}

} // namespace korvane::cloud_files
