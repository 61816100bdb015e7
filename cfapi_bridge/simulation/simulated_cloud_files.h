#pragma once

#include "platform/platform_apis.h"
#include "simulation/call_journal.h"
#include "simulation/scripted_results.h"
#include "simulation/simulated_cloud_files_api.h"
#include "simulation/simulated_win32_api.h"

namespace korvane::cloud_files {

// The whole simulated system a test host lends to the plug-in: its Win32 part and its Cloud Files
// part over one call journal (off until a test switches it on with setRecording) and one set of
// scripted results. The parts are bases so that a test reaches every service, control and record
// on the one object, as it would reach the system.
class SimulatedCloudFiles : public CallJournal,
                            public ScriptedResults,
                            public SimulatedWin32Api,
                            public SimulatedCloudFilesApi {
public:
    SimulatedCloudFiles();

    PlatformApis apis() { return PlatformApis { this, this }; }
};

} // namespace korvane::cloud_files
