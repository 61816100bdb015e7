#pragma once

#include <functional>

namespace korvane {

class FirstFrameHandOver;
struct StartupContext;

// The application's start-up and event loop, taking over what the program painted
// (null when it painted nothing). Answers the process's exit code. `prepare` sees the
// context before the first step runs: a program that starts the application over other
// services (the loopback service of the restart tests) puts them there.
int runApplication(FirstFrameHandOver* painted, const std::function<void(StartupContext&)>& prepare = {});

} // namespace korvane
