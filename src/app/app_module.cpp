// The application's module: everything but the first frame, loaded by the program once
// that frame is on screen (app/launch/launcher.h).
#include "app/startup/run_application.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int korvane_app_main(korvane::FirstFrameHandOver* painted)
{
    return korvane::runApplication(painted);
}
