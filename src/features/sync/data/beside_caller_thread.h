#pragma once

#include <functional>
#include <thread>

namespace korvane {

// A thread for a short piece of work done at the same time as the caller's. The system
// tends to start a new thread on the processor of the thread that made it and to move
// it elsewhere only some milliseconds later: for work of a few tens of milliseconds the
// two would take turns on one processor most of that time. The new thread starts on
// another processor the process may use, when there is one, and is free to move after.
std::thread startBesideCaller(std::function<void()> work);

} // namespace korvane
