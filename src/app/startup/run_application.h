#pragma once

namespace korvane {

class FirstFrameHandOver;

// The application's start-up and event loop, taking over what the program painted
// (null when it painted nothing). Answers the process's exit code.
int runApplication(FirstFrameHandOver* painted);

} // namespace korvane
